#pragma once

#include <string>
#include <string_view>

#include "import/imported_score.h"
#include "io/bytes.h"

namespace plivora {

// The extension of a file name: the text after its last ".", in lower case
// (the whole name when it has no dot).
std::string extensionOf(std::string_view name);

// Reads a score, choosing the reader by the name's extension. Throws
// ImportError; never returns a partial score.
ImportedScore importFile(std::string_view name, ByteView bytes);

}  // namespace plivora
