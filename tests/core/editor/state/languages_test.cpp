/*
 * Holds the translation files to the list of interface languages and to the English file. Most
 * tests load each listed language into one translator, walk the keys and compare a language's text
 * with its English counterpart: same keys, same placeholders, and the plural forms its own rules
 * call for. The last test covers how the starting language is picked from a stored code and the
 * system's list. The files are read from the source tree, so an edited translation is checked as
 * it stands on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "editor/state/languages.h"
#include "io/file_io.h"

namespace plivora {
namespace {

// The trailing slash matters, because the file name is appended directly.
const std::string kDir = std::string(PLIVORA_SOURCE_DIR) + "/assets/i18n/";

// No language is set as current: the tests name the language in each call, so that a missing text
// isn't hidden by the English fallback.
Translator allTranslations() {
    Translator t;
    for (const std::string& code : interfaceLanguages()) {
        Bytes json = readWholeFile(kDir + code + ".json");
        t.addLanguage(code, std::string(json.begin(), json.end()));
    }
    return t;
}

// A multiset ignores order, which a translation may change, but keeps count: a text using
// {{count}} twice doesn't match one using it once.
std::multiset<std::string> placeholders(const std::string& text) {
    // Static, so the pattern is compiled once and not for each of the many texts.
    static const std::regex pattern(R"(\{\{\w+\}\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

TEST(Languages, TheTwelveInListOrder) {
    EXPECT_EQ(interfaceLanguages(),
              (std::vector<std::string>{"uk", "en", "cs", "de", "es", "fi", "fr", "it", "pl", "pt-BR", "sl", "sr"}));
    std::set<std::string> files;
    // The stem of pt-BR.json is pt-BR. Collecting into a set evens out the directory's unspecified
    // order, and any stray file shows up as an extra name.
    for (const auto& entry : std::filesystem::directory_iterator(kDir)) files.insert(entry.path().stem().string());
    EXPECT_EQ(files, std::set<std::string>(interfaceLanguages().begin(), interfaceLanguages().end()))
        << "one translation per language, and nothing else";
}

// Every translation has the English keys, no empty text, the same
// placeholders, and the four chord-style texts unchanged.
TEST(Languages, EveryTranslationFollowsTheEnglishOne) {
    Translator t = allTranslations();
    std::vector<std::string> englishKeys = t.keys("en");
    // The files may list their keys in different orders; sorted, the two lists differ only if a
    // key is missing or added.
    std::sort(englishKeys.begin(), englishKeys.end());
    for (const std::string& code : interfaceLanguages()) {
        std::vector<std::string> keys = t.keys(code);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, englishKeys) << code;
        for (const std::string& key : englishKeys) {
            const std::string* text = t.textIn(code, key);
            // A missing key has already failed the comparison above, so it is skipped here instead
            // of being dereferenced.
            if (!text) continue;
            EXPECT_NE(text->find_first_not_of(" \t\n"), std::string::npos) << code << " " << key << " is empty";
            EXPECT_EQ(placeholders(*text), placeholders(*t.textIn("en", key))) << code << " " << key;
        }
        for (const char* fixed : {"chordsStandard", "chordsWords", "chordsUk", "chordsUkWords"})
            EXPECT_EQ(*t.textIn(code, fixed), *t.textIn("en", fixed)) << code << " " << fixed;
    }
}

// A text with a count has, in every language, the forms its counts reach and
// no other, each with the English placeholders; the visible counts are such texts.
TEST(Languages, CountedTextsHaveTheFormsOfEachLanguage) {
    Translator t = allTranslations();
    const std::vector<PluralForm> all{PluralForm::Zero, PluralForm::One,  PluralForm::Two,
                                      PluralForm::Few,  PluralForm::Many, PluralForm::Other};
    // The loop below only requires the languages to agree with English, so a text that lost its
    // forms everywhere would pass it. This list pins the ones that must stay counted.
    for (const char* key : {"opened", "ornamentNotes", "accompany.writes", "accompany.done", "error.export",
                            "counts.errors", "counts.warnings"})
        EXPECT_TRUE(t.isCounted("en", key)) << key;
    for (const std::string& key : t.keys("en")) {
        const bool counted = t.isCounted("en", key);
        for (const std::string& code : interfaceLanguages()) {
            // Stops the test at the first disagreement, since checking forms makes no sense for a
            // text that is counted in one language and plain in the other.
            ASSERT_EQ(t.isCounted(code, key), counted) << code << " " << key;
            if (!counted) continue;
            const std::vector<PluralForm> written = pluralFormsWritten(code);
            for (PluralForm form : all) {
                const std::string* text = t.formIn(code, key, form);
                const bool wanted = std::find(written.begin(), written.end(), form) != written.end();
                // Works both ways: a form the language needs must be there, and one it never
                // reaches must not. Slovenian, for example, needs a form for two, while English
                // must not have one.
                EXPECT_EQ(text != nullptr, wanted) << code << " " << key << " " << pluralFormName(form);
                if (text) {
                    EXPECT_EQ(placeholders(*text), placeholders(*t.textIn("en", key)))
                        << code << " " << key << " " << pluralFormName(form);
                }
            }
        }
    }
}

TEST(Languages, OwnNames) {
    Translator t = allTranslations();
    const std::map<std::string, std::string> names{{"uk", "Українська"},  {"en", "English"},
                                                   {"cs", "Čeština"},     {"de", "Deutsch"},
                                                   {"es", "Español"},     {"fi", "Suomi"},
                                                   {"fr", "Français"},    {"it", "Italiano"},
                                                   {"pl", "Polski"},      {"pt-BR", "Português (Brasil)"},
                                                   {"sl", "Slovenščina"}, {"sr", "Srpski"}};
    for (const auto& [code, name] : names) EXPECT_EQ(languageOwnName(t, code), name);
    // A question mark in place of the language's own name makes the code stand in for it.
    t.addLanguage("xx", R"({"language": "?"})");
    EXPECT_EQ(languageOwnName(t, "xx"), "xx");
}

// Serbian is written in Latin letters.
TEST(Languages, SerbianIsLatin) {
    Translator t = allTranslations();
    // These keys may hold Cyrillic in Serbian too. The two chord texts have to equal the English
    // ones, as checked above, so they can't be put into Latin letters.
    const std::set<std::string> allowedCyrillic{"namesSolfegeUk", "chordsUk", "chordsUkWords"};
    for (const std::string& key : t.keys("sr")) {
        if (allowedCyrillic.count(key)) continue;
        // The bytes are read as unsigned, since a signed char would make 0xD0 negative and the
        // range check could never match. Serbian Latin letters pass: č is 0xC4 0x8D, below the
        // range in both bytes.
        const std::string& text = *t.textIn("sr", key);
        // Cyrillic letters are U+0400..U+04FF: UTF-8 lead bytes 0xD0..0xD3.
        for (unsigned char c : text) EXPECT_FALSE(c >= 0xD0 && c <= 0xD3) << key << ": " << text;
    }
}

// A stored code wins if it matches exactly. Otherwise the system's languages are tried in order,
// ignoring case and falling back on the language part: for ru-RU, sl-SI, de the first has no
// translation, so sl-SI gives sl before de is reached. English is the last resort.
TEST(Languages, InitialChoice) {
    struct Case {
        std::optional<std::string> stored;
        std::vector<std::string> system;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, {"pt-PT"}, "pt-BR"},
        {std::nullopt, {"de-AT", "en-US"}, "de"},
        {std::nullopt, {"ru"}, "en"},
        {std::nullopt, {}, "en"},
        {"sr", {"uk"}, "sr"},
        {"uk", {"de"}, "uk"},
        {"ru", {"fr-CA"}, "fr"},             // a stored code not among ours is ignored
        {"PT-br", {}, "en"},                 // the stored code must match exactly
        {std::nullopt, {"PT-br"}, "pt-BR"},  // system languages ignore case
        {std::nullopt, {"ru-RU", "sl-SI", "de"}, "sl"},
        {std::nullopt, {"en-GB"}, "en"},
        {std::nullopt, {"sr-Cyrl-RS"}, "sr"},
        {std::nullopt, {""}, "en"},
    };
    for (const Case& c : cases) {
        // Joined only to label a failure.
        std::string system;
        for (const auto& s : c.system) system += s + " ";
        EXPECT_EQ(initialLanguage(c.stored, c.system), c.expected) << c.stored.value_or("-") << " / " << system;
    }
}

}  // namespace
}  // namespace plivora
