// Counts take the plural form of their language.
#include <gtest/gtest.h>

#include "editor/state/plural_rules.h"
#include "editor/state/translator.h"

namespace plivora {
namespace {

// The form of each count from 0 to 25 and of a few larger ones, one letter a
// form: z(ero) o(ne) t(wo) f(ew) m(any) -(other).
std::string formsOf(std::string_view language) {
    // The form's numeric value picks its letter below, so the string of letters must follow the
    // order of the PluralForm enumerators.
    std::string out;
    // The counts 0 to 15 land at the index of their own value; 20, 21, 22 and 25 follow at 16 to
    // 19, then the hundreds, with 1000000 last at index 26.
    for (long long n :
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21, 22, 25, 101, 102, 103, 105, 111, 112, 1000000})
        out += "zotfm-"[static_cast<int>(pluralForm(language, n))];
    return out;
}

TEST(PluralRules, EachLanguageByItsRules) {
    // To read a row, take the index of the count. At index 17, the count 21, Ukrainian has o but
    // Polish has m. At index 0, French counts zero as one, and its last letter shows a million
    // taking the many form.
    const std::pair<const char*, const char*> table[] = {
        {"en", "-o-------------------------"},    {"de", "-o-------------------------"},
        {"fi", "-o-------------------------"},    {"es", "-o------------------------m"},
        {"it", "-o------------------------m"},    {"fr", "oo------------------------m"},
        {"pt-BR", "oo------------------------m"}, {"cs", "-offf----------------------"},
        {"uk", "mofffmmmmmmmmmmmmofmoffmmmm"},    {"pl", "mofffmmmmmmmmmmmmmfmmffmmmm"},
        {"sr", "-offf------------of-off----"},    {"sl", "-otff---------------otf----"},
    };
    for (const auto& [language, expected] : table) EXPECT_EQ(formsOf(language), expected) << language;
    EXPECT_EQ(pluralForm("uk", -21), PluralForm::One) << "a negative count by its size";
    EXPECT_EQ(formsOf("xx"), formsOf("en")) << "an unknown language counts like English";
}

TEST(PluralRules, FormsByName) {
    // Name and form must convert back and forth without loss; a name that is no form gives no
    // value.
    for (PluralForm form :
         {PluralForm::Zero, PluralForm::One, PluralForm::Two, PluralForm::Few, PluralForm::Many, PluralForm::Other})
        EXPECT_EQ(pluralFormNamed(pluralFormName(form)), form);
    EXPECT_EQ(pluralFormNamed("several"), std::nullopt);
}

// The forms a translation writes are those its counts reach.
TEST(PluralRules, TheWrittenFormsAreTheReachedOnes) {
    for (const char* language : {"cs", "de", "en", "es", "fi", "fr", "it", "pl", "pt-BR", "sl", "sr", "uk"}) {
        std::vector<PluralForm> written = pluralFormsWritten(language);
        // Goes far enough to meet the exceptions in the hundreds, such as 111 and 112, which
        // Ukrainian counts as many although 101 is one and 102 is few.
        for (long long n = 0; n < 1000; ++n) {
            PluralForm form = pluralForm(language, n);
            EXPECT_NE(std::find(written.begin(), written.end(), form), written.end()) << language << " " << n;
        }
    }
}

TEST(Translator, CountedTextsTakeTheFormOfTheirCount) {
    Translator t;
    // The key only is left out of the other two languages, so that it can test the fallback.
    t.addLanguage("en", R"({"opened": {"one": "Opened: {{count}} note", "other": "Opened: {{count}} notes"},
                            "only": {"one": "{{count}} note", "other": "{{count}} notes"}})");
    t.addLanguage("uk", R"({"opened": {"one": "Відкрито {{count}} ноту", "few": "Відкрито {{count}} ноти",
                                       "many": "Відкрито {{count}} нот"}})");
    t.addLanguage("sl", R"({"opened": {"one": "{{count}} nota", "two": "{{count}} noti", "few": "{{count}} note",
                                       "other": "{{count}} not"}})");
    EXPECT_EQ(t.count("opened", 1), "Opened: 1 note");
    EXPECT_EQ(t.count("opened", 0), "Opened: 0 notes");
    // A count passed as text chooses the form just as a number does.
    EXPECT_EQ(t.text("opened", {{"count", "3"}}), "Opened: 3 notes");
    t.setLanguage("uk");
    // The last digit alone doesn't decide: 21 takes the form of 1, but 11 takes that of 5.
    const std::pair<long long, const char*> uk[] = {
        {1, "Відкрито 1 ноту"},   {3, "Відкрито 3 ноти"},   {5, "Відкрито 5 нот"}, {11, "Відкрито 11 нот"},
        {21, "Відкрито 21 ноту"}, {22, "Відкрито 22 ноти"}, {0, "Відкрито 0 нот"}};
    for (const auto& [n, text] : uk) EXPECT_EQ(t.count("opened", n), text) << n;
    EXPECT_EQ(t.count("only", 1), "1 note") << "a text the language lacks comes in English, by English rules";
    // The forms were written as one, few, many, so many is used and the placeholder stays
    // unfilled.
    EXPECT_EQ(t.text("opened"), "Відкрито {{count}} нот") << "no count: the last form written";
    t.setLanguage("sl");
    // Slovenian looks at the last two digits here: 102 counts like 2 and 104 like 4.
    EXPECT_EQ(t.count("opened", 102), "102 noti");
    EXPECT_EQ(t.count("opened", 104), "104 note");
    EXPECT_EQ(t.text("opened", {{"count", "x"}}), "x not") << "no whole number: the other form";

    EXPECT_TRUE(t.isCounted("uk", "opened"));
    // Asks about the language itself, without the English fallback that count used above. The same
    // goes for formIn, which returns null for a form not written.
    EXPECT_FALSE(t.isCounted("uk", "only"));
    EXPECT_EQ(*t.formIn("uk", "opened", PluralForm::Few), "Відкрито {{count}} ноти");
    EXPECT_EQ(t.formIn("uk", "opened", PluralForm::Other), nullptr);
    std::vector<std::string> keys = t.keys("en");
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"only", "opened"}));
}

}  // namespace
}  // namespace plivora
