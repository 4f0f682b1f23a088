#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "io/bytes.h"

namespace plivora {

// No file the program reads is larger: the largest real scores are a few
// tens of megabytes, and every reader holds the whole file and more.
inline constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;

// The whole content of a regular file. Throws Error("read-failed", the
// system's description of the problem), e.g. for a missing file, a directory
// or a pipe (which could wait for a writer for ever), and Error("too-large")
// for a file larger than kMaxReadBytes, before reading it.
Bytes readWholeFile(const std::string& path);

// Replaces the file with `bytes` atomically: the bytes go to a new temporary
// file in the same folder, are flushed to the disk, and the temporary file is
// renamed over the target. Where the file system allows, the temporary file
// has no name while it is written and gets one (".NAME.XXXXXXXXXXXX.tmp",
// unpredictable, created exclusively) just before the rename; elsewhere it
// has that name from the start. A failure at any step removes the temporary
// file and leaves the target as it was; one left by a killed save is removed
// before the next save to the same target. An existing target keeps its permissions, and one the user may not
// write to is left alone. A symbolic link is followed: the file it leads to
// is replaced, and the link stays. Throws Error("write-failed", the system's
// description).
void writeFileAtomically(const std::string& path, ByteView bytes);

// The same, with the content written by `fill` into the open temporary file
// (seekable, positioned at its start) as it is made, so a long file need not
// be held in memory. An exception from `fill` removes the temporary file,
// leaves the target as it was and passes on.
void streamFileAtomically(const std::string& path, const std::function<void(int fd)>& fill);

}  // namespace plivora
