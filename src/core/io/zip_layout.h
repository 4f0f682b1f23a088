#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/bytes.h"

namespace plivora {

// Where one entry's data lies in the archive, according to its headers.
struct ZipExtent {
    std::uint64_t localHeader = 0;
    std::uint64_t dataEnd = 0;
};

// Walks the end records and the central directory of the archive on its own,
// before libzip sees it, so that a hostile directory is turned away early:
// more entries than `maxEntries`, a directory or entry that runs past the
// data, entries whose data overlaps another's or the directory (the trick of
// many small-looking entries sharing one huge stream), or an end record that
// several positions could claim. Throws Error("bad-zip", ...).
std::vector<ZipExtent> checkZipLayout(ByteView bytes, std::size_t maxEntries);

}  // namespace plivora
