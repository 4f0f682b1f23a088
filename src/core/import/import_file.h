#pragma once

#include <string>
#include <string_view>

#include "base/file_names.h"
#include "import/imported_score.h"
#include "io/bytes.h"

namespace plivora {

// Reads a score, choosing the reader by the name's extension. Throws
// ImportError; never returns a partial score.
ImportedScore importFile(std::string_view name, ByteView bytes);

}  // namespace plivora
