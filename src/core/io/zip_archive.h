#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/bytes.h"

namespace plivora {

// Caps on what one archive can make us read. Real projects and scores are far
// below them (a 10,000-note project is about 2 MB of JSON); a zip bomb is not.
inline constexpr std::size_t kMaxZipEntries = 4096;
inline constexpr std::uint64_t kMaxZipEntrySize = 64ull << 20;   // uncompressed bytes of one entry
inline constexpr std::uint64_t kMaxZipTotalSize = 128ull << 20;  // uncompressed bytes read from one archive

// A ZIP archive held in memory, read-only; nothing is ever extracted to disk.
// Stored and DEFLATE entries are read, with or without ZIP64 end records;
// every failure is Error("bad-zip", detail): not an archive, too many or too
// large entries, another compression method, encryption, overlapping or
// inconsistent entries, a data stream longer or shorter than its header says,
// or a wrong CRC.
class ZipArchive {
public:
    // `bytes` must outlive the archive.
    explicit ZipArchive(ByteView bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Entry names in directory order.
    const std::vector<std::string>& names() const;
    bool contains(std::string_view name) const;
    // The whole content of the named entry, followed by `spare` zero bytes
    // (room a parser may read past the end).
    Bytes read(std::string_view name, std::size_t spare = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct ZipEntryData {
    std::string name;  // UTF-8
    ByteView data;
};

// An archive holding the entries in the given order, each DEFLATE-compressed
// at level 6, with UTF-8 names, no comments, and `modified` as the
// modification time of every entry.
Bytes writeZip(std::span<const ZipEntryData> entries, std::time_t modified);

}  // namespace plivora
