#include "notation/tempo_mark.h"

#include <cstdlib>
#include <utility>

#include "base/text.h"

namespace plivora {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void replaceAll(std::string& s, std::string_view what, std::string_view with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// Music fonts write metronome marks with private-use note symbols (SMuFL's
// metronome notes U+ECA0..U+ECB7 and its individual notes U+E1D0..U+E1EF);
// they stand where a text would have "♩".
bool isNoteSymbol(char32_t c) { return (c >= 0xECA0 && c <= 0xECB7) || (c >= 0xE1D0 && c <= 0xE1EF); }

// Replaces every note symbol by a blank. Both ranges are three-byte UTF-8.
void blankNoteSymbols(std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
        if (byte(0) == 0xEE && i + 2 < s.size()) {
            char32_t c =
                (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 | (char32_t{byte(2)} & 0x3F);
            if (isNoteSymbol(c)) {
                out += ' ';
                i += 3;
                continue;
            }
        }
        out += s[i++];
    }
    s = std::move(out);
}

// Collapses runs of white space to one blank and trims the ends.
std::string collapseSpaces(const std::string& s) {
    std::string out;
    bool pendingSpace = false;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::string ch = s.substr(i, len);
        if (trimText(ch).empty()) {
            pendingSpace = !out.empty();
        } else {
            if (pendingSpace) out += ' ';
            pendingSpace = false;
            out += ch;
        }
        i += len;
    }
    return out;
}

}  // namespace

TempoMark parseTempoMark(std::string_view text) {
    std::string s(text);
    std::size_t start = 0;
    while (start < s.size() && !isDigit(s[start])) ++start;
    if (start == s.size()) return {std::string(trimText(text)), std::nullopt};
    std::size_t end = start;
    while (end < s.size() && isDigit(s[end])) ++end;
    if (end + 1 < s.size() && (s[end] == '.' || s[end] == ',') && isDigit(s[end + 1])) {
        ++end;
        while (end < s.size() && isDigit(s[end])) ++end;
    }
    std::string number = s.substr(start, end - start);
    for (char& c : number)
        if (c == ',') c = '.';
    // Very long digit runs are not tempos; strtod still reads them safely.
    double value = std::strtod(number.c_str(), nullptr);
    if (!(value >= 10 && value <= 400)) return {std::string(trimText(text)), std::nullopt};

    std::string words = s.substr(0, start) + " " + s.substr(end);
    for (std::string_view mark : {"♩", "=", "(", ")"}) replaceAll(words, mark, " ");
    blankNoteSymbols(words);
    return {collapseSpaces(words), value};
}

}  // namespace plivora
