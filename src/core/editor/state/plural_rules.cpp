/*
 * Sorts whole counts into plural categories by language and converts categories to and from their
 * names. pluralForm picks the category of one count, while pluralFormsWritten tells which
 * categories a translation supplies; both cut the region off the code first, and a language whose
 * rules change in one needs a look at the other.
 */
#include "editor/state/plural_rules.h"

#include <array>

namespace plivora {

namespace {

// In the order of PluralForm's enumerators: the two name functions use the position as the enum
// value.
constexpr std::array<std::string_view, 6> kNames{"zero", "one", "two", "few", "many", "other"};

std::string_view baseLanguage(std::string_view language) { return language.substr(0, language.find('-')); }

bool between(long long v, long long low, long long high) { return v >= low && v <= high; }

}  // namespace

// Whole counts only: the operands v (visible fraction digits) and f are 0, and
// i is the count itself.
PluralForm pluralForm(std::string_view language, long long count) {
    const std::string_view lang = baseLanguage(language);
    const long long i = count < 0 ? -count : count;
    const long long mod10 = i % 10, mod100 = i % 100;
    if (lang == "uk" || lang == "pl") {
        // Ukrainian goes by the last digits, so 21 is One and 11 is not; Polish keeps One for 1
        // alone, so 21 falls through to Many.
        if (lang == "uk" ? mod10 == 1 && mod100 != 11 : i == 1) return PluralForm::One;
        if (between(mod10, 2, 4) && !between(mod100, 12, 14)) return PluralForm::Few;
        return PluralForm::Many;
    }
    if (lang == "sr") {
        if (mod10 == 1 && mod100 != 11) return PluralForm::One;
        // 22 is Few, while 12 is kept out by its last two digits and gets Other.
        if (between(mod10, 2, 4) && !between(mod100, 12, 14)) return PluralForm::Few;
        return PluralForm::Other;
    }
    if (lang == "cs") {
        if (i == 1) return PluralForm::One;
        // Tests the whole count, not its last digit: 3 is Few but 23 is Other.
        if (between(i, 2, 4)) return PluralForm::Few;
        return PluralForm::Other;
    }
    if (lang == "sl") {
        // The last two digits decide: 101 is One, 102 Two, 104 Few and 105 Other.
        if (mod100 == 1) return PluralForm::One;
        if (mod100 == 2) return PluralForm::Two;
        if (between(mod100, 3, 4)) return PluralForm::Few;
        return PluralForm::Other;
    }
    // Zero also divides evenly, so it is excluded; otherwise Spanish and Italian would give 0 the
    // Many form.
    const bool roundMillion = i != 0 && i % 1000000 == 0;
    if (lang == "fr" || lang == "pt") {
        if (i <= 1) return PluralForm::One;
        return roundMillion ? PluralForm::Many : PluralForm::Other;
    }
    if (lang == "es" || lang == "it") {
        if (i == 1) return PluralForm::One;
        return roundMillion ? PluralForm::Many : PluralForm::Other;
    }
    // en, de, fi and any other.
    return i == 1 ? PluralForm::One : PluralForm::Other;
}

std::vector<PluralForm> pluralFormsWritten(std::string_view language) {
    const std::string_view lang = baseLanguage(language);
    if (lang == "uk" || lang == "pl") return {PluralForm::One, PluralForm::Few, PluralForm::Many};
    if (lang == "sr" || lang == "cs") return {PluralForm::One, PluralForm::Few, PluralForm::Other};
    if (lang == "sl") return {PluralForm::One, PluralForm::Two, PluralForm::Few, PluralForm::Other};
    return {PluralForm::One, PluralForm::Other};
}

std::string_view pluralFormName(PluralForm form) { return kNames[static_cast<std::size_t>(form)]; }

std::optional<PluralForm> pluralFormNamed(std::string_view name) {
    for (std::size_t k = 0; k < kNames.size(); ++k)
        if (kNames[k] == name) return static_cast<PluralForm>(k);
    return std::nullopt;
}

}  // namespace plivora
