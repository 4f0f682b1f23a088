/*
 * Checks the structure of a ZIP archive by reading its headers directly, without decompressing
 * anything. Control runs from the back of the data to the front: the end record gives the
 * directory, each directory record gives a local header, and each local header gives the extent of
 * the entry's data. The extents are then sorted and compared with their neighbours. Offsets and
 * lengths come from the data itself, so they are tested before use, and the first mismatch throws.
 */
#include "io/zip_layout.h"

#include <algorithm>

#include "base/error.h"

namespace plivora {

namespace {

// Signatures as little-endian numbers: 0x06054b50 stands in the data as the bytes 50 4B 05 06.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// Sizes of the fixed parts; names, extra fields and comments follow them and are added where they
// are needed.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEnd64LocatorSize = 20;
constexpr std::size_t kEnd64Size = 56;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint32_t kMax32 = 0xFFFFFFFF;

[[noreturn]] void fail(const std::string& detail) { throw Error("bad-zip", detail); }

// Little-endian fields, every read checked against the data's real size.
class Reader {
public:
    explicit Reader(ByteView bytes) : bytes_(bytes) {}
    bool fits(std::uint64_t at, std::uint64_t length) const {
        // Written as a subtraction because at + length could wrap for 64-bit values taken from the
        // data.
        return at <= bytes_.size() && length <= bytes_.size() - at;
    }
    std::uint64_t read(std::uint64_t at, int width) const {
        if (!fits(at, static_cast<std::uint64_t>(width))) fail("archive is truncated");
        std::uint64_t value = 0;
        // Goes from the highest byte down: the bytes 34 12 become 0x12, then 0x1234.
        for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes_[at + static_cast<std::uint64_t>(i)];
        return value;
    }
    std::uint64_t u16(std::uint64_t at) const { return read(at, 2); }
    std::uint64_t u32(std::uint64_t at) const { return read(at, 4); }
    std::uint64_t u64(std::uint64_t at) const { return read(at, 8); }
    std::uint64_t size() const { return bytes_.size(); }

private:
    ByteView bytes_;
};

struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t count = 0;
};

// The one end record that the archive's tail belongs to: it must be followed
// by exactly its comment and nothing else.
std::uint64_t findEndRecord(const Reader& r) {
    if (r.size() < kEndSize) fail("not a zip archive");
    // A comment is at most 65535 bytes long, which bounds the search. With 100000 bytes, the
    // lowest possible start is 100000 - 22 - 65535 = 34443.
    std::uint64_t lowest = r.size() - kEndSize > 0xFFFF ? r.size() - kEndSize - 0xFFFF : 0;
    std::uint64_t found = 0;
    int candidates = 0;
    // Starts one too high because the condition decrements before the body runs; this way position
    // 0 is visited and the unsigned counter does no harm when it wraps.
    for (std::uint64_t at = r.size() - kEndSize + 1; at-- > lowest;) {
        if (r.u32(at) != kEndSignature) continue;
        if (at + kEndSize + r.u16(at + 20) != r.size()) continue;
        found = at;
        ++candidates;
    }
    // The whole range is scanned even after a match, because two fitting records would let two
    // readers see different directories.
    if (candidates == 0) fail("not a zip archive");
    if (candidates > 1) fail("archive has an ambiguous end record");
    return found;
}

Directory readDirectoryRecord(const Reader& r, std::uint64_t end) {
    Directory d{r.u32(end + 16), r.u32(end + 12), r.u16(end + 10)};
    // The locator, if present, lies directly before the end record. The first test keeps the
    // subtraction from going below zero.
    if (end < kEnd64LocatorSize || r.u32(end - kEnd64LocatorSize) != kEnd64LocatorSignature) return d;
    std::uint64_t at = r.u64(end - kEnd64LocatorSize + 8);
    if (!r.fits(at, kEnd64Size) || r.u32(at) != kEnd64Signature) fail("ZIP64 end record is missing");
    // Once a locator is found, all three values come from the ZIP64 record, not just those that
    // overflowed.
    return {r.u64(at + 48), r.u64(at + 40), r.u64(at + 32)};
}

struct CentralEntry {
    std::uint64_t localOffset = 0;
    std::uint64_t compressedSize = 0;
    // Length of the whole directory record, which is the step to the next one.
    std::uint64_t recordSize = 0;
};

// The 64-bit values of the ZIP64 extra field replace the 32-bit fields that
// hold 0xFFFFFFFF, in the fixed order: sizes first, then the offset.
void applyZip64Extra(const Reader& r, std::uint64_t extra, std::uint64_t extraEnd, std::uint64_t uncompressed,
                     CentralEntry& e) {
    bool uncompressedWide = uncompressed == kMax32;
    bool compressedWide = e.compressedSize == kMax32;
    bool offsetWide = e.localOffset == kMax32;
    while (extra + 4 <= extraEnd) {
        std::uint64_t id = r.u16(extra);
        std::uint64_t length = r.u16(extra + 2);
        std::uint64_t data = extra + 4;
        if (data + length > extraEnd) fail("central directory entry is malformed");
        if (id == 1) {
            std::uint64_t at = data;
            auto take = [&]() {
                if (at + 8 > data + length) fail("ZIP64 field is too short");
                std::uint64_t value = r.u64(at);
                at += 8;
                return value;
            };
            // The uncompressed size is not used here, but its 8 bytes must be skipped when
            // present. With all three fields wide, the compressed size lies at byte 8 and the
            // offset at byte 16; with only the offset wide, it lies at byte 0.
            if (uncompressedWide) take();
            if (compressedWide) e.compressedSize = take();
            if (offsetWide) e.localOffset = take();
            return;
        }
        extra = data + length;
    }
    if (compressedWide || offsetWide) fail("ZIP64 field is missing");
}

CentralEntry readCentralEntry(const Reader& r, std::uint64_t at, std::uint64_t directoryEnd) {
    if (at + kCentralSize > directoryEnd || r.u32(at) != kCentralSignature) fail("central directory is malformed");
    CentralEntry e;
    e.compressedSize = r.u32(at + 20);
    std::uint64_t uncompressed = r.u32(at + 24);
    std::uint64_t nameLength = r.u16(at + 28);
    std::uint64_t extraLength = r.u16(at + 30);
    std::uint64_t commentLength = r.u16(at + 32);
    e.localOffset = r.u32(at + 42);
    // A name of 8 bytes without extra field or comment makes a record of 46 + 8 = 54 bytes.
    e.recordSize = kCentralSize + nameLength + extraLength + commentLength;
    if (at + e.recordSize > directoryEnd) fail("central directory is malformed");
    std::uint64_t extra = at + kCentralSize + nameLength;
    if (e.compressedSize == kMax32 || e.localOffset == kMax32 || uncompressed == kMax32)
        applyZip64Extra(r, extra, extra + extraLength, uncompressed, e);
    return e;
}

ZipExtent extentOf(const Reader& r, const CentralEntry& e, std::uint64_t directoryOffset) {
    std::uint64_t at = e.localOffset;
    if (!r.fits(at, kLocalSize) || r.u32(at) != kLocalSignature) fail("local header is missing");
    // The local header has its own name and extra lengths, which can differ from those in the
    // directory, so the data's start is computed from these.
    std::uint64_t data = at + kLocalSize + r.u16(at + 26) + r.u16(at + 28);
    // The first test keeps the sum from wrapping when a ZIP64 size is huge. With the header at 0,
    // a 5-byte name, no extra field and 100 bytes of data, the extent is 0 to 135.
    if (e.compressedSize > r.size() || data + e.compressedSize > directoryOffset)
        fail("entry runs into the central directory");
    return {at, data + e.compressedSize};
}

}  // namespace

std::vector<ZipExtent> checkZipLayout(ByteView bytes, std::size_t maxEntries) {
    Reader r(bytes);
    std::uint64_t end = findEndRecord(r);
    Directory dir = readDirectoryRecord(r, end);
    // Comes before the multiplication and the reserve below, so that both work with a bounded
    // count.
    if (dir.count > maxEntries) fail("archive has too many entries");
    if (dir.offset > end || dir.size > end - dir.offset) fail("central directory runs past its end record");
    // Three entries need at least 3 * 46 = 138 bytes of directory.
    if (dir.count * kCentralSize > dir.size) fail("central directory is too short for its entries");

    std::vector<ZipExtent> extents;
    extents.reserve(static_cast<std::size_t>(dir.count));
    std::uint64_t at = dir.offset;
    std::uint64_t directoryEnd = dir.offset + dir.size;
    for (std::uint64_t i = 0; i < dir.count; ++i) {
        CentralEntry e = readCentralEntry(r, at, directoryEnd);
        extents.push_back(extentOf(r, e, dir.offset));
        at += e.recordSize;
    }

    // The directory may list entries in any order. Once they are sorted, comparing neighbours is
    // enough: if each entry starts at or after the end of the one before, no two overlap. Gaps are
    // allowed. The result is therefore in order of position, not of the directory.
    std::sort(extents.begin(), extents.end(),
              [](const ZipExtent& a, const ZipExtent& b) { return a.localHeader < b.localHeader; });
    for (std::size_t i = 1; i < extents.size(); ++i)
        if (extents[i].localHeader < extents[i - 1].dataEnd) fail("archive entries overlap");
    return extents;
}

}  // namespace plivora
