#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace plivora {

// The plural categories of the Unicode CLDR; a text with a count has one form
// per category its language uses.
enum class PluralForm { Zero, One, Two, Few, Many, Other };

// The category a whole count takes in a language, by the language's CLDR
// rules; a region ("pt-BR") is read as its language. Unknown languages count
// like English.
PluralForm pluralForm(std::string_view language, long long count);

// The forms a translation writes for every text with a count: those whole
// counts reach, less the form Spanish, French, Italian and Portuguese keep for
// round millions, which takes the "other" wording when not written.
std::vector<PluralForm> pluralFormsWritten(std::string_view language);

// "zero", "one", "two", "few", "many", "other", as the translations name them.
std::string_view pluralFormName(PluralForm form);
std::optional<PluralForm> pluralFormNamed(std::string_view name);

}  // namespace plivora
