#pragma once

#include <string>
#include <string_view>

#include "instrument/localized_name.h"

namespace plivora {

// How a name of an instrument, mode or register is shown in a language: the
// record's own entry, else the catalogue's translation of its English text,
// else the English text, else the first entry, else "".
std::string displayName(const LocalizedName& name, std::string_view language);

// The lower-cased words that count as a bare "accordion" title.
bool isBareAccordionTitle(std::string_view lowerCaseTitle);

}  // namespace plivora
