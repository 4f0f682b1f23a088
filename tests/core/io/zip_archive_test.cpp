/*
 * Writes archives with writeZip and reads them back with ZipArchive, then feeds it archives built
 * by rawZip with chosen defects. The layout that writeZip produces is checked by a small central
 * directory parser of its own, so a mistake shared by writer and reader would still show. Errors
 * can come from opening an archive or from reading an entry, both as an Error with the code
 * "bad-zip". Sizes are limited per entry and over the reads of one archive.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "base/error.h"
#include "io/zip_archive.h"
#include "support/zip_fixture.h"

namespace plivora {
namespace {

using testing::rawZip;
using testing::RawZipEntry;
using testing::RawZipOptions;

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Reads n bytes as a little-endian number, starting from the highest byte: 34 12 gives 0x12, then
// 0x12 << 8 | 0x34 = 0x1234.
std::uint64_t le(const Bytes& b, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// The fields of the central directory that the format promises.
struct CentralEntry {
    std::string name;
    unsigned method, flags, time, date, extraLength, commentLength;
};

std::vector<CentralEntry> centralDirectory(const Bytes& zip) {
    // The end record is 22 bytes long when the archive has no comment, so it can be taken from the
    // very end. This suits writeZip's output, and the comment length is checked to be zero.
    std::size_t end = zip.size() - 22;
    EXPECT_EQ(le(zip, end, 4), 0x06054b50u);
    EXPECT_EQ(le(zip, end + 20, 2), 0u) << "archive comment";
    std::size_t at = le(zip, end + 16, 4);
    std::vector<CentralEntry> out;
    for (std::uint64_t i = 0; i < le(zip, end + 10, 2); ++i) {
        CentralEntry e;
        std::size_t nameLength = le(zip, at + 28, 2);
        e.name.assign(zip.begin() + static_cast<long>(at) + 46, zip.begin() + static_cast<long>(at + 46 + nameLength));
        e.method = static_cast<unsigned>(le(zip, at + 10, 2));
        e.flags = static_cast<unsigned>(le(zip, at + 8, 2));
        e.time = static_cast<unsigned>(le(zip, at + 12, 2));
        e.date = static_cast<unsigned>(le(zip, at + 14, 2));
        e.extraLength = static_cast<unsigned>(le(zip, at + 30, 2));
        e.commentLength = static_cast<unsigned>(le(zip, at + 32, 2));
        out.push_back(e);
        // A directory entry is 46 fixed bytes followed by the name, the extra field and the
        // comment. All three lengths have to be added, or the next entry would be read from the
        // wrong place.
        at += 46 + nameLength + e.extraLength + e.commentLength;
    }
    return out;
}

// Returns the error detail, or "" when both opening and reading succeed. It does not tell which of
// the two steps failed.
std::string failure(const std::vector<std::uint8_t>& zip, const char* entry) {
    try {
        ZipArchive archive(zip);
        archive.read(entry);
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), "bad-zip");
        return e.detail();
    }
    return "";
}

TEST(ZipArchive, WritesNamedEntriesInOrderAndReadsThemBack) {
    std::string big(200000, 'a');
    // Changes every seventh byte, which gives a repeating pattern: more varied than a single
    // letter, yet still easy to compress, as the size check at the end requires.
    for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
    const ZipEntryData entries[] = {
        {"manifest.json", asBytes("{\"format\":\"accproj\"}")},
        {"ноти/пісня.json", asBytes(big)},
        {"empty", {}},
    };
    std::tm saved{};
    saved.tm_year = 2024 - 1900;
    saved.tm_mon = 4;
    saved.tm_mday = 17;
    saved.tm_hour = 13;
    saved.tm_min = 45;
    saved.tm_sec = 30;
    // With -1, mktime works out itself whether daylight saving time applies, so the local time
    // survives in any time zone.
    saved.tm_isdst = -1;
    std::time_t when = std::mktime(&saved);
    Bytes zip = writeZip(entries, when);

    std::vector<CentralEntry> directory = centralDirectory(zip);
    ASSERT_EQ(directory.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(directory[i].name, entries[i].name);
        EXPECT_EQ(directory[i].method, 8u) << "DEFLATE";
        EXPECT_EQ(directory[i].commentLength, 0u);
        // ZIP times count seconds in steps of two, so 30 is stored as 15. In the date, the year
        // counts from 1980 and the month from 1, so tm_mon 4 becomes 5.
        EXPECT_EQ(directory[i].time, (13u << 11) | (45u << 5) | 15u);
        EXPECT_EQ(directory[i].date, ((2024u - 1980u) << 9) | (5u << 5) | 17u);
    }
    EXPECT_TRUE(directory[1].flags & 0x800) << "UTF-8 name flag";

    ZipArchive archive(zip);
    EXPECT_EQ(archive.names(), (std::vector<std::string>{"manifest.json", "ноти/пісня.json", "empty"}));
    EXPECT_TRUE(archive.contains("empty"));
    EXPECT_FALSE(archive.contains("other"));
    EXPECT_EQ(asText(archive.read("ноти/пісня.json")), big);
    EXPECT_EQ(asText(archive.read("manifest.json")), "{\"format\":\"accproj\"}");
    EXPECT_TRUE(archive.read("empty").empty());
    EXPECT_LT(zip.size(), big.size() / 4) << "compressed";
}

TEST(ZipArchive, ReadsStoredDeflateAndZip64Archives) {
    std::vector<RawZipEntry> entries{{"a.txt", bytesOf("stored text"), 0},
                                     {"b.txt", bytesOf(std::string(5000, 'b')), 8}};
    // Both compression methods, 0 for stored and 8 for DEFLATE, are read from the ordinary and
    // from the Zip64 layout, with the same contents expected.
    for (bool zip64 : {false, true}) {
        RawZipOptions options;
        options.zip64 = zip64;
        Bytes zip = rawZip(entries, options);
        ZipArchive archive(zip);
        EXPECT_EQ(asText(archive.read("a.txt")), "stored text") << zip64;
        EXPECT_EQ(asText(archive.read("b.txt")), std::string(5000, 'b')) << zip64;
    }
}

TEST(ZipArchive, RejectsDamagedAndHostileArchives) {
    std::vector<std::uint8_t> text = bytesOf("{\"notes\":[]}");
    Bytes good = rawZip({{"p.json", text}});
    Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    Bytes flipped = good;
    // A local header takes 30 bytes and the name "p.json" 6, so without an extra field the data
    // starts at 36 and this is its fifth byte.
    flipped[40] ^= 0xFF;  // inside the compressed stream
    RawZipOptions overlapping;
    overlapping.sharedWith = {0, 0};
    std::vector<RawZipEntry> many;
    // The entries are empty, so it is their number that gets the archive refused, not their size.
    for (int i = 0; i < 5000; ++i) many.push_back({"e" + std::to_string(i), {}, 0});
    RawZipOptions commented;
    // A declared comment moves the end record away from the last 22 bytes and must still be
    // accepted. The extra byte in `trailing` is covered by no comment length, so that archive is
    // refused.
    commented.comment = "a comment";
    Bytes trailing = good;
    trailing.push_back(0);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> zip;
        const char* entry;
        std::string detail;
    };
    // The text is 12 bytes long, so a declared size of 4 is too short and 400 too long. The same
    // lie gets a different message for a stored entry, where a longer declared size counts as
    // damage. The 2 GiB entry must fail on its declared size: unpacking first would report a short
    // entry instead.
    const Case cases[] = {
        {"not a zip", bytesOf("plain text, long enough to look for an end record"), "p.json", "not a zip archive"},
        {"empty", {}, "p.json", "not a zip archive"},
        {"cut in half", cut, "p.json", "not a zip archive"},
        {"bytes after the end record", trailing, "p.json", "not a zip archive"},
        {"missing entry", good, "q.json", "entry \"q.json\" is missing"},
        {"bzip2", rawZip({{"p.json", text, 12}}), "p.json", "compression method is not supported"},
        {"wrong crc", rawZip({{"p.json", text, 8, 0x12345678u}}), "p.json", "entry is damaged"},
        {"damaged stream", flipped, "p.json", "entry is damaged"},
        {"declared longer", rawZip({{"p.json", text, 0, std::nullopt, text.size() + 10}}), "p.json",
         "entry is damaged"},
        {"stream longer than declared", rawZip({{"p.json", text, 8, std::nullopt, 4}}), "p.json",
         "entry is longer than its header says"},
        {"stream shorter than declared", rawZip({{"p.json", text, 8, std::nullopt, 400}}), "p.json",
         "entry is shorter than its header says"},
        {"huge declared size", rawZip({{"p.json", text, 8, std::nullopt, 1ull << 31}}), "p.json", "entry is too large"},
        {"overlapping entries", rawZip({{"a", text}, {"b", text}}, overlapping), "a", "archive entries overlap"},
        {"too many entries", rawZip(many), "e0", "archive has too many entries"},
        {"with a comment", rawZip({{"p.json", text}}, commented), "p.json", ""},
    };
    // An empty expected detail means that the archive must open and the entry must read without an
    // error.
    for (const Case& c : cases) EXPECT_EQ(failure(c.zip, c.entry), c.detail) << c.name;
}

TEST(ZipArchive, StopsAZipBombEarly) {
    // 100 MB of zeros in about 100 KB: refused before anything is inflated.
    std::vector<std::uint8_t> zeros(100u << 20, 0);
    Bytes bomb = rawZip({{"project.json", zeros, 8}});
    zeros = {};
    EXPECT_EQ(failure(bomb, "project.json"), "entry is too large");
    // Three entries of 45 MB each pass one by one, but not together.
    std::vector<std::uint8_t> part(45u << 20, ' ');
    Bytes three = rawZip({{"a", part, 8}, {"b", part, 8}, {"c", part, 8}});
    part = {};
    // Opening succeeds although the entries together are too large. The total grows with the reads
    // on this object: 90 MB after a and b is accepted, and c would bring it to 135 MB.
    ZipArchive archive(three);
    EXPECT_EQ(archive.read("a").size(), 45u << 20);
    EXPECT_EQ(archive.read("b").size(), 45u << 20);
    try {
        archive.read("c");
        ADD_FAILURE() << "read past the total cap";
    } catch (const Error& e) {
        EXPECT_EQ(e.detail(), "archive is too large");
    }
}

}  // namespace
}  // namespace plivora
