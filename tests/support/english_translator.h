#pragma once

#include <string>

#include "editor/state/translator.h"
#include "io/file_io.h"

namespace plivora::testing {

// The English reference texts, as the editor shows them.
inline Translator englishTranslator() {
    Bytes json = readWholeFile(std::string(PLIVORA_SOURCE_DIR) + "/assets/i18n/en.json");
    Translator t;
    t.addLanguage("en", std::string(json.begin(), json.end()));
    return t;
}

}  // namespace plivora::testing
