#include "notation/tempo_mark.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "io/utf8.h"

namespace plivora {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void replaceAll(std::string& s, std::string_view what, std::string_view with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// What stands for a quarter note in a tempo text: "♩", and the private-use
// note symbols of music fonts (SMuFL's metronome notes U+ECA0..U+ECB7 and its
// individual notes U+E1D0..U+E1EF), in which MuseScore writes its marks.
std::vector<std::string> noteSymbols() {
    std::vector<std::string> symbols{"♩"};
    for (auto [first, last] : {std::pair<char32_t, char32_t>{0xECA0, 0xECB7}, {0xE1D0, 0xE1EF}})
        for (char32_t c = first; c <= last; ++c) appendUtf8(symbols.emplace_back(), c);
    return symbols;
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
    static const std::vector<std::string> kNoteSymbols = noteSymbols();
    for (const std::string& symbol : kNoteSymbols) replaceAll(words, symbol, " ");
    for (std::string_view mark : {"=", "(", ")"}) replaceAll(words, mark, " ");
    return {collapseSpaces(words), value};
}

}  // namespace plivora
