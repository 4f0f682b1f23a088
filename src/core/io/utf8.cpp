/*
 * Checks, repairs and encodes UTF-8. Validation and repair both step through the bytes with
 * sequenceAt, so they agree on what is well formed, and valid text comes out of a repair
 * unchanged.
 */
#include "io/utf8.h"

#include <cstdint>

namespace plivora {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `i`, or 0. On 0, `bad` is the
// length of the maximal ill-formed subpart to replace (at least 1).
std::size_t sequenceAt(ByteView s, std::size_t i, std::size_t& bad) {
    std::uint8_t b = s[i];
    std::size_t need = 0;
    // The bounds for the second byte, narrowed below for some lead bytes: 0xE0 and 0xF0 would
    // otherwise allow overlong forms, and 0xF4 code points above U+10FFFF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
        need = 1;
    else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        // A stray continuation byte, or a lead that no valid sequence has: 0xC0, 0xC1 and 0xF5
        // upwards.
        bad = 1;
        return 0;
    }
    std::size_t k = 1;
    for (; k <= need; ++k) {
        if (i + k >= s.size()) break;
        std::uint8_t c = s[i + k];
        if (c < lo || c > hi) break;
        // The narrowed range applies to the second byte alone.
        lo = 0x80;
        hi = 0xBF;
    }
    if (k > need) return need + 1;
    // The byte that failed is not counted, so it is looked at afresh: in E2 82 41 the bad part is
    // 2 bytes long and the 'A' survives.
    bad = k;
    return 0;
}

std::string replaceInvalid(ByteView bytes, std::size_t i) {
    std::string out;
    // A first estimate: a single bad byte grows to the three bytes of the replacement.
    out.reserve(bytes.size() - i);
    while (i < bytes.size()) {
        std::size_t start = i;
        while (i < bytes.size() && bytes[i] < 0x80) ++i;
        // Runs of ASCII are copied in one go.
        out.append(reinterpret_cast<const char*>(bytes.data()) + start, i - start);
        if (i == bytes.size()) break;
        std::size_t bad = 0;
        std::size_t len = sequenceAt(bytes, i, bad);
        if (len) {
            out.append(reinterpret_cast<const char*>(bytes.data()) + i, len);
            i += len;
        } else {
            out.append(kReplacement);
            // bad is at least 1, so the loop moves on after every failure.
            i += bad;
        }
    }
    return out;
}

}  // namespace

std::string decodeUtf8(ByteView bytes) {
    // One mark is skipped; a second one right after it stays in the text.
    bool bom = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    return replaceInvalid(bytes, bom ? 3 : 0);
}

std::string repairUtf8(std::string_view text) { return replaceInvalid(asBytes(text), 0); }

bool isValidUtf8(std::string_view text) {
    // An empty text is valid.
    ByteView bytes = asBytes(text);
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t bad = 0;
        std::size_t len = sequenceAt(bytes, i, bad);
        if (!len) return false;
        i += len;
    }
    return true;
}

// Takes code points up to U+10FFFF. The lead byte holds the top bits and each further byte six
// more: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Four bytes, for example F0 9F 8E B5 for U+1F3B5.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace plivora
