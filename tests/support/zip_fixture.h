/*
 * Lays out an archive in one growing buffer: a local header and data for each entry, then the
 * central directory, then the end records. Offsets are read off the buffer's length just before a
 * part is written, so the order of the steps matters. Compressed sizes are the real ones, while
 * the CRC and uncompressed size can be set by the entry to contradict its content.
 */
#pragma once

// Builds ZIP archives byte by byte, so that tests and fuzz seeds can make the
// damaged and hostile ones that no writer would.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plivora::testing {

struct RawZipEntry {
    std::string name;
    std::vector<std::uint8_t> content;            // uncompressed
    int method = 8;                               // 0 stored, 8 DEFLATE; anything else is written as stored bytes
    std::optional<std::uint32_t> crc{};           // the true CRC when absent
    std::optional<std::uint64_t> declaredSize{};  // the true uncompressed size when absent
};

struct RawZipOptions {
    bool zip64 = false;  // ZIP64 end record and locator, with the 32-bit fields set to 0xFFFF...
    // Central entry i points at the local header of entry sharedWith[i]'s data.
    std::vector<int> sharedWith;
    std::string comment;
};

inline std::vector<std::uint8_t> rawDeflate(const std::vector<std::uint8_t>& data, int level = 6) {
    // Zeroed fields make zlib use its own allocator. The negative window size asks for bare
    // DEFLATE data without the zlib header and trailer, as ZIP entries need.
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that the single Z_FINISH call can write everything; the buffer
    // is cut to the real length afterwards.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class ZipBytes {
public:
    void u16(std::uint64_t v) { put(v, 2); }
    void u32(std::uint64_t v) { put(v, 4); }
    void u64(std::uint64_t v) { put(v, 8); }
    void bytes(const std::string& s) { data.insert(data.end(), s.begin(), s.end()); }
    void bytes(const std::vector<std::uint8_t>& b) { data.insert(data.end(), b.begin(), b.end()); }
    std::vector<std::uint8_t> data;

private:
    // Lowest byte first, as ZIP wants: u32(0x04034b50) writes 50 4B 03 04. Bits beyond n bytes are
    // dropped.
    void put(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

inline std::vector<std::uint8_t> rawZip(const std::vector<RawZipEntry>& entries, const RawZipOptions& options = {}) {
    struct Written {
        std::uint64_t offset, compressed, size;
        std::uint32_t crc;
    };
    ZipBytes z;
    std::vector<Written> written;
    for (const RawZipEntry& e : entries) {
        // Large test contents are made of one repeated byte; level 1 packs them fast.
        std::vector<std::uint8_t> payload =
            e.method == 8 ? rawDeflate(e.content, e.content.size() > (1u << 20) ? 1 : 6) : e.content;
        // Taken over the uncompressed content, whatever the method.
        std::uint32_t crc =
            e.crc.value_or(static_cast<std::uint32_t>(crc32(0, e.content.data(), static_cast<uInt>(e.content.size()))));
        // The offset is noted before the signature goes out, so it is where the local header
        // starts.
        Written w{z.data.size(), payload.size(), e.declaredSize.value_or(e.content.size()), crc};
        written.push_back(w);
        z.u32(0x04034b50);
        z.u16(20);
        // With no flags set, no data descriptor follows the data, and the header itself carries
        // the CRC and sizes.
        z.u16(0);
        z.u16(static_cast<std::uint64_t>(e.method));
        z.u16(0);
        z.u16(0x21);
        z.u32(crc);
        z.u32(w.compressed);
        z.u32(w.size);
        z.u16(e.name.size());
        z.u16(0);
        z.bytes(e.name);
        z.bytes(payload);
    }
    std::uint64_t directory = z.data.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawZipEntry& e = entries[i];
        // With sharedWith {0, 0}, entries 0 and 1 both take the offset, CRC and compressed size of
        // entry 0, while name and method stay their own. Entries past the end of the list point at
        // their own data. The indices must be valid, as they are not checked.
        Written w = written[i < options.sharedWith.size() ? static_cast<std::size_t>(options.sharedWith[i]) : i];
        // The size stays the entry's own, so entries sharing data can each declare a different
        // one.
        if (i < options.sharedWith.size()) w.size = written[i].size;
        z.u32(0x02014b50);
        z.u16(20);
        z.u16(20);
        z.u16(0);
        z.u16(static_cast<std::uint64_t>(e.method));
        z.u16(0);
        z.u16(0x21);
        z.u32(w.crc);
        z.u32(w.compressed);
        z.u32(w.size);
        z.u16(e.name.size());
        z.u16(0);
        z.u16(0);
        z.u16(0);
        z.u16(0);
        z.u32(0);
        z.u32(w.offset);
        z.bytes(e.name);
    }
    // Measured before any end record is added, so it covers the central entries alone.
    std::uint64_t directorySize = z.data.size() - directory;
    if (options.zip64) {
        std::uint64_t end64 = z.data.size();
        z.u32(0x06064b50);
        // The bytes that follow this field in the record: two 2-byte, two 4-byte and four 8-byte
        // fields, 4 + 8 + 32 = 44.
        z.u64(44);
        z.u16(45);
        z.u16(45);
        z.u32(0);
        z.u32(0);
        z.u64(entries.size());
        z.u64(entries.size());
        z.u64(directorySize);
        z.u64(directory);
        z.u32(0x07064b50);
        z.u32(0);
        // The locator leads a reader from the end of the file back to the ZIP64 record.
        z.u64(end64);
        z.u32(1);
    }
    z.u32(0x06054b50);
    z.u16(0);
    z.u16(0);
    // All ones sends a reader to the ZIP64 record for the real value; otherwise the count is
    // written in 16 bits.
    z.u16(options.zip64 ? 0xFFFF : entries.size());
    z.u16(options.zip64 ? 0xFFFF : entries.size());
    z.u32(options.zip64 ? 0xFFFFFFFF : directorySize);
    z.u32(options.zip64 ? 0xFFFFFFFF : directory);
    z.u16(options.comment.size());
    z.bytes(options.comment);
    return z.data;
}

}  // namespace plivora::testing
