/*
 * Picks the music font's characters for alterations and metre numbers and encodes them as UTF-8.
 * Glyph and width share one fallback, the natural, for 0 and for values outside -2..2.
 */
#include "engrave/glyphs.h"

#include "io/utf8.h"

namespace plivora::glyph {

char32_t accidentalGlyph(int alter) {
    switch (alter) {
        case 2:
            return kDoubleSharp;
        case 1:
            return kSharp;
        case -1:
            return kFlat;
        case -2:
            return kDoubleFlat;
        default:
            return kNatural;
    }
}

double accidentalWidth(int alter) {
    switch (alter) {
        case 2:
            return 1.1;
        case 1:
            return 0.976;
        case -1:
            return 0.812;
        case -2:
            return 1.484;
        default:
            return 0.684;
    }
}

std::string text(char32_t codePoint) {
    std::string out;
    appendUtf8(out, codePoint);
    return out;
}

// Each decimal digit is an offset from kTimeDigit0, so 12 becomes U+E081 and U+E082.
std::string timeDigits(int number) {
    std::string out;
    for (char c : std::to_string(number)) appendUtf8(out, kTimeDigit0 + static_cast<char32_t>(c - '0'));
    return out;
}

}  // namespace plivora::glyph
