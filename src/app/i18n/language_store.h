#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plivora::app {

// The interface language kept between runs ("plivora.lang"); nothing when
// none is stored or the store cannot be read.
std::optional<std::string> storedLanguage();
// A failure to store is ignored: the language still changes for this run.
void storeLanguage(const std::string& code);
// The system's preferred languages, most preferred first ("de-AT", "de").
std::vector<std::string> systemLanguages();

}  // namespace plivora::app
