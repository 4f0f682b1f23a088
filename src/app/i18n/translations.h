#pragma once

#include "editor/state/translator.h"

namespace plivora::app {

// A translator holding the translations stored in the program, set to English.
// The other languages join as their translations are added.
Translator loadTranslations();

}  // namespace plivora::app
