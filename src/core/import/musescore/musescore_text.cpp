/*
 * Reads the text and small values of MuseScore elements: plain text, chord symbols, key signatures
 * and tempo marks. The first three return their result, while readTempo adds to the score marks it
 * is given. It builds on plainText, takes the metronome number out of the words and puts it back
 * at their end.
 */
#include "import/musescore/musescore_text.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "import/musescore/musescore_symbols.h"

namespace plivora::musescore {

std::string plainText(XmlNode text) {
    std::string out;
    if (!text) return out;
    XmlNode node = text.first_child();
    while (node) {
        // The children of a "sym" are never entered, so its text stays out; the walk goes on with
        // its next sibling.
        bool skip = node.type() == pugi::node_element && named(node, "sym");
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) out += node.value();
        if (!skip && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != text && !node.next_sibling()) node = node.parent();
        // The climb stops at the starting element, so nothing after it in the document is read.
        if (!node || node == text) break;
        node = node.next_sibling();
    }
    return out;
}

std::string harmonyText(XmlNode harmony) {
    XmlNode from = harmony;
    std::vector<XmlNode> infos = childrenNamed(harmony, "harmonyInfo");
    // With two or more infos none is picked, and the harmony element itself is read.
    if (infos.size() == 1) from = infos.front();
    std::string name = ownText(child(from, "name"));
    std::optional<double> root = numberAt(from, "root");
    // A tonal pitch class from Fbb (-1) to B## (33).
    if (!root || *root < -1 || *root > 33 || *root != std::floor(*root)) return name;
    // Root 14, name "m7" and base 18 give "Cm7/E".
    std::string text = tpcName(static_cast<int>(*root)) + std::string(trimText(name));
    // A slash bass, as a tonal pitch class too.
    std::optional<double> base = numberAt(from, "base");
    if (base && *base >= -1 && *base <= 33 && *base == std::floor(*base))
        text += "/" + tpcName(static_cast<int>(*base));
    return text;
}

std::optional<int> keySignatureValue(XmlNode keySig, int writtenShift) {
    // The first of the three that holds a number decides. If it is out of range the result is
    // none, and the later names are not tried.
    for (const char* name : {"concertKey", "accidental", "subtype"}) {
        std::optional<double> value = numberAt(keySig, name);
        if (!value) continue;
        if (std::abs(*value) > 127) return std::nullopt;
        // The concert key takes no shift; an "accidental" of 2 with a shift of -2 gives 0.
        int shift = std::string_view(name) == "concertKey" ? 0 : writtenShift;
        return std::clamp(static_cast<int>(roundHalfUp(*value)) + shift, -127, 127);
    }
    return std::nullopt;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Removes every "=" followed by a number ("= 120", "=60.5") and returns the
// first such number.
std::string withoutMetronome(const std::string& text, std::string& firstNumber) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '=') {
            std::size_t j = i + 1;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\n')) ++j;
            std::size_t digits = j;
            while (j < text.size() && isDigit(text[j])) ++j;
            if (j > digits) {
                // A point or comma belongs to the number only when a digit follows, so "Allegro =
                // 120." yields "120" and leaves the full stop in the text.
                if (j + 1 < text.size() && (text[j] == '.' || text[j] == ',') && isDigit(text[j + 1])) {
                    ++j;
                    while (j < text.size() && isDigit(text[j])) ++j;
                }
                if (firstNumber.empty()) firstNumber = text.substr(digits, j - digits);
                i = j;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

void readTempo(XmlNode tempo, Tick tick, ScoreMarks& marks) {
    // The file stores beats per second, so 2 becomes 120. Rounding to thousandths turns 1.66667,
    // which is 100.0002 per minute, into 100.
    std::optional<double> perSecond = numberAt(tempo, "tempo");
    if (std::optional<double> bpm =
            usableBpm(perSecond ? std::optional<double>(std::round(*perSecond * 60 * 1000) / 1000) : std::nullopt))
        marks.tempo.push_back({tick, *bpm});
    XmlNode text = child(tempo, "text");
    // The tempo event above is added at any tick; the text is taken only at tick 0, and the first
    // one stays.
    if (tick != 0 || marks.tempoText || !text) return;
    std::string number;
    std::string words = cleanText(withoutMetronome(plainText(text), number));
    // "Allegro = 120" becomes "Allegro 120"; either part may stand alone.
    std::string joined = words.empty() ? number : number.empty() ? words : words + " " + number;
    if (!joined.empty()) marks.tempoText = cleanText(joined);
}

}  // namespace plivora::musescore
