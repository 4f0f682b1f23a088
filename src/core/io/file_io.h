#pragma once

#include <string>

#include "io/bytes.h"

namespace plivora {

// The whole content of a file. Throws Error("read-failed", the system's
// description of the problem), e.g. for a missing file or a directory.
Bytes readWholeFile(const std::string& path);

// Replaces the file with `bytes` atomically: the bytes go to a new temporary
// file in the same folder (unpredictable name, created exclusively), are
// flushed to the disk, and the temporary file is renamed over the target. A
// failure at any step removes the temporary file and leaves the target as it
// was. An existing target keeps its permissions. Throws Error("write-failed",
// the system's description).
void writeFileAtomically(const std::string& path, ByteView bytes);

}  // namespace plivora
