/*
 * Turns the names and small codes of MuseScore elements into numbers and values through fixed
 * tables and prefix tests. The functions work from their arguments alone and keep no state, so
 * calls need no order. registerSymbol cuts a symbol name down to its tail, then hands that to a
 * table for the right hand or to a reader of foot numbers for the left. Unknown durations,
 * tremolos and register names give an empty optional, while octave lines fall back to 0 and grace
 * names to None.
 */
#include "import/musescore/musescore_symbols.h"

#include <cmath>
#include <utility>

#include "import/notated/notated_score.h"
#include "io/xml_document.h"

namespace plivora::musescore {

namespace {

// Low and high are on or off, while middle counts reeds, from 0 to 3 in the table below.
struct Reeds {
    bool low;
    int middle;
    bool high;
};

// Exact, case-sensitive match on the name's tail; an unlisted name gives none rather than a guess.
std::optional<Reeds> rightHandReeds(std::string_view name) {
    static constexpr std::pair<std::string_view, Reeds> kTable[] = {
        {"Piccolo", {false, 0, true}},
        {"Clarinet", {false, 1, false}},
        {"Bassoon", {true, 0, false}},
        {"Oboe", {false, 1, true}},
        {"Organ", {true, 0, true}},
        {"Bandoneon", {true, 1, false}},
        {"Harmonium", {true, 1, true}},
        {"Violin", {false, 2, false}},
        {"TwoChoirs", {false, 2, false}},
        {"LowerTremolo8", {false, 2, false}},
        {"UpperTremolo8", {false, 2, false}},
        {"ImitationMusette", {false, 2, false}},
        {"AuthenticMusette", {false, 3, false}},
        {"Accordion", {false, 3, true}},
        {"Master", {true, 3, true}},
        {"FullFactory", {true, 3, true}},
        {"TremoloLower8ve", {true, 1, false}},
        {"TremoloUpper8ve", {false, 1, true}},
        {"DoubleTremoloLower8ve", {true, 2, false}},
        {"DoubleTremoloUpper8ve", {false, 2, true}},
    };
    for (auto [n, reeds] : kTable)
        if (n == name) return reeds;
    return std::nullopt;
}

// Left-hand names tell their reeds by the feet they list: 16, 8, 4 or 2.
Reeds leftHandReeds(std::string_view name) {
    for (std::string_view suffix : {"Round", "Square"})
        if (name.ends_with(suffix)) name.remove_suffix(suffix.size());
    if (name.starts_with("Master") || name.starts_with("Full")) return {true, 1, true};
    Reeds reeds{false, 0, false};
    for (std::size_t i = 0; i < name.size();) {
        if (name[i] < '0' || name[i] > '9') {
            ++i;
            continue;
        }
        // Takes the whole run of digits before comparing, so that "16" is read once as 16 and
        // never as a 1 and a 6.
        std::size_t end = i;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
        std::string_view feet = name.substr(i, end - i);
        if (feet == "16") reeds.low = true;
        if (feet == "8") reeds.middle = 1;
        if (feet == "4" || feet == "2") reeds.high = true;
        i = end;
    }
    return reeds;
}

}  // namespace

std::optional<double> durationQuarters(std::string_view name) {
    static constexpr std::pair<std::string_view, double> kTable[] = {
        {"long", 16},   {"breve", 8},    {"whole", 4},     {"half", 2},        {"quarter", 1},     {"eighth", 0.5},
        {"16th", 0.25}, {"32nd", 0.125}, {"64th", 0.0625}, {"128th", 0.03125}, {"256th", 0.015625}};
    for (auto [n, quarters] : kTable)
        if (n == name) return quarters;
    return std::nullopt;
}

std::optional<Tick> fractionTicks(std::string_view text) {
    std::size_t slash = text.find('/');
    // Without a slash, substr(0, npos) is the whole text, which is then divided by 1.
    std::optional<double> n = parseNumber(text.substr(0, slash));
    std::optional<double> d =
        slash == std::string_view::npos ? std::optional<double>(1) : parseNumber(text.substr(slash + 1));
    if (!n || !d || *d == 0) return std::nullopt;
    // A whole note is 3840 ticks, so "3/8" gives 3 * 3840 / 8 = 1440.
    return boundedTicks(*n * 3840 / *d);
}

std::optional<Registration> registerSymbol(std::string_view name, Tick tick) {
    bool right = name.starts_with("accdnRH");
    if (!right && !name.starts_with("accdnLH")) return std::nullopt;
    name.remove_prefix(7);
    // One digit must stand before "Ranks", but its value is not used: the reeds come from the tail
    // alone. "accdnRH3RanksOboe" shrinks to "3RanksOboe", then to "Oboe", which gives one middle
    // reed and the high one.
    if (name.empty() || name[0] < '0' || name[0] > '9') return std::nullopt;
    name.remove_prefix(1);
    if (!name.starts_with("Ranks")) return std::nullopt;
    name.remove_prefix(5);
    // Only the right hand can fail here; a left-hand tail without known feet still gives a
    // registration, with no reeds.
    std::optional<Reeds> reeds = right ? rightHandReeds(name) : std::optional<Reeds>(leftHandReeds(name));
    if (!reeds) return std::nullopt;
    return Registration{tick, right ? Hand::R : Hand::L, reeds->low, reeds->middle, reeds->high};
}

std::optional<int> tremoloStrokes(std::string_view subtype) {
    if (subtype == "r8") return 1;
    if (subtype == "r16") return 2;
    if (subtype == "r32") return 3;
    if (subtype == "r64") return 4;
    return std::nullopt;
}

int ottavaSemitones(std::string_view subtype) {
    if (std::optional<double> n = parseNumber(subtype)) {
        static constexpr int kBySize[] = {12, -12, 24, -24, 36, -36};
        // The range and whole-number tests come before the cast, so the index stays inside the
        // table; other numbers give 0.
        return *n >= 0 && *n <= 5 && *n == std::floor(*n) ? kBySize[static_cast<int>(*n)] : 0;
    }
    int size = subtype.starts_with("22") ? 36 : subtype.starts_with("15") ? 24 : subtype.starts_with("8") ? 12 : 0;
    bool down = subtype.find("vb") != std::string_view::npos || subtype.find("mb") != std::string_view::npos ||
                subtype.find("bassa") != std::string_view::npos;
    return down ? -size : size;
}

// Seven neighbours on the line of fifths, F to B, share one alteration. Bb is 12: floor(13 / 7.0)
// - 2 = -1. Dividing as double and flooring keeps this right below -1, where integer division
// would round toward zero.
int tpcAlteration(int tpc) { return static_cast<int>(std::floor((tpc + 1) / 7.0)) - 2; }

std::string tpcName(int tpc) {
    static constexpr char kLetters[] = "FCGDAEB";
    // The double modulo keeps the index in 0 to 6 for negative values too. For 12 it is 13 % 7 =
    // 6, the letter B, and the alteration of -1 adds one "b".
    std::string name(1, kLetters[((tpc + 1) % 7 + 7) % 7]);
    int alteration = tpcAlteration(tpc);
    for (int i = 0; i < alteration; ++i) name += '#';
    for (int i = 0; i > alteration; --i) name += 'b';
    return name;
}

GraceKind graceKind(std::string_view name) {
    if (name == "acciaccatura" || name == "appoggiatura" || name == "grace4" || name == "grace16" || name == "grace32")
        return GraceKind::Before;
    if (name == "grace8after" || name == "grace16after" || name == "grace32after") return GraceKind::After;
    return GraceKind::None;
}

}  // namespace plivora::musescore
