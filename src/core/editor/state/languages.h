#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/state/translator.h"

namespace plivora {

// The interface languages in the order the language list shows them:
// Ukrainian, English, then the rest by code.
const std::vector<std::string>& interfaceLanguages();
bool isInterfaceLanguage(std::string_view code);

// The language to start in: the stored choice when it is one of ours,
// else the first of the system's preferred languages that matches one (the
// same code, else the first of ours with the same part before "-"), else
// English. Letter case does not matter.
std::string initialLanguage(const std::optional<std::string>& stored, const std::vector<std::string>& systemLanguages);

// The language's own name as its translation gives it, or its code.
std::string languageOwnName(const Translator& translator, const std::string& code);

}  // namespace plivora
