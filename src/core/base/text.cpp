/*
 * Trims, lower-cases and cuts UTF-8 text by looking at its bytes, without a locale and without
 * decoding code points. Trimming works inwards from both ends with two helpers that measure one
 * space character, one forwards and one backwards; lower-casing and cutting each walk the bytes
 * once. The trimmed result is a view into the caller's text, so that text must outlive it.
 */
#include "base/text.h"

namespace plivora {

namespace {

// Length of the white-space character starting at `i`, or 0.
std::size_t spaceAt(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    // Bytes past the end read as 0, so a character cut off there causes no read outside the text.
    auto byte = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    if (c == 0xC2 && (byte(1) == 0xA0 || byte(1) == 0x85)) return 2;  // U+00A0, U+0085
    if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;    // U+1680
    if (c == 0xE2 && byte(1) == 0x80 && (byte(2) <= 0x8A || byte(2) == 0xA8 || byte(2) == 0xA9 || byte(2) == 0xAF))
        return 3;
    if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;  // U+3000
    if (c == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return 3;  // U+FEFF
    return 0;
}

// Length of the white-space character ending just before `end`, or 0.
std::size_t spaceBefore(std::string_view s, std::size_t end) {
    // A length counts only if the character starting there fills it exactly: for C2 A0, one byte
    // back gives 0 and two bytes back give 2.
    for (std::size_t len = 1; len <= 3 && len <= end; ++len)
        if (spaceAt(s, end - len) == len) return len;
    return 0;
}

}  // namespace

std::string_view trimText(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t n = spaceAt(text, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t n = spaceBefore(text, end);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::string lowerCaseText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 32);
        } else if (c == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {  // À..Þ
            // Capital and small letter lie 0x20 apart: C3 84 becomes C3 A4. 0x97 is left out
            // because it is the multiplication sign, which has no case.
            out += static_cast<char>(c);
            out += static_cast<char>(next + 0x20);
            ++i;
        } else if (c == 0xD0 && next >= 0x80 && next <= 0x8F) {  // Ѐ..Џ, with Є, І, Ї
            out += static_cast<char>(0xD1);
            out += static_cast<char>(next + 0x10);
            ++i;
        } else if (c == 0xD0 && next >= 0x90 && next <= 0x9F) {  // А..П
            out += static_cast<char>(0xD0);
            out += static_cast<char>(next + 0x20);
            ++i;
        } else if (c == 0xD0 && next >= 0xA0 && next <= 0xAF) {  // Р..Я
            // From here on the small letters have the next lead byte: D0 A0 becomes D1 80.
            out += static_cast<char>(0xD1);
            out += static_cast<char>(next - 0x20);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string utf8Prefix(std::string_view text, std::size_t characters) {
    std::size_t end = 0;
    // A count beyond the length gives the whole text, and 0 gives an empty one.
    for (std::size_t count = 0; end < text.size() && count < characters; ++count) {
        ++end;
        // Continuation bytes belong to the character before them.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return std::string(text.substr(0, end));
}

}  // namespace plivora
