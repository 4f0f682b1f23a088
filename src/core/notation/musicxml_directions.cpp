/*
 * Writes the marks around the notes as MusicXML: tempo, dynamics, wedges, bellows, registrations
 * and chord labels. The marks are first flattened into one list sorted by tick, whose entries hold
 * a kind and an index into the notation's own vectors, so that notation must stay unchanged while
 * the list is used. Each entry is then written on its own, with an offset in ticks from the point
 * the caller has reached in the measure. Child elements follow the order the format's schema
 * fixes: content, offset, staff, then sound.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/text.h"
#include "instrument/chord_symbol.h"
#include "notation/musicxml_writing.h"

namespace plivora::musicxml_writing {

namespace {

using Kind = Direction::Kind;

// The marks MusicXML has an element of its own for; any other text goes
// into other-dynamics.
bool isDynamicsElement(std::string_view mark) {
    static constexpr std::array<std::string_view, 26> kNames = {
        "p",  "pp", "ppp", "pppp", "ppppp", "pppppp", "f",   "ff",  "fff",  "ffff", "fffff", "ffffff", "mp",
        "mf", "sf", "sfp", "sfpp", "fp",    "rf",     "rfz", "sfz", "sffz", "fz",   "n",     "pf",     "sfzp"};
    return std::find(kNames.begin(), kNames.end(), mark) != kNames.end();
}

// A number with at most three decimals and no trailing zeros.
std::string threeDecimals(double value) {
    // Long enough for the range soundTempo() clamps to; a longer text would be cut by snprintf.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text = buffer;
    // Zeros are stripped only behind a decimal point: 120.500 becomes 120.5 and 120.000 becomes
    // 120, not 12.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A tiny negative value prints as -0.000, which trims down to -0.
    return text == "-0" ? "0" : text;
}

// Leaves both the direction and its direction-type open: the caller adds one element, closes it,
// and then calls finish() or closes the two itself. A null placement writes no attribute.
void open(XmlWriter& w, const char* placement) {
    w.open("direction");
    if (placement) w.attribute("placement", placement);
    w.open("direction-type");
}

// Closes the direction-type, then the offset and staff, then the direction.
void finish(XmlWriter& w, int staff, Tick offset) {
    w.close();
    if (offset != 0) w.element("offset", offset);
    w.element("staff", staff);
    w.close();
}

// A tempo as a sound's attribute can hold it: above zero, below a number no reader takes.
std::string soundTempo(double bpm) { return threeDecimals(std::isfinite(bpm) ? std::clamp(bpm, 0.001, 6e7) : 120); }

// The sounding tempo comes from the notation and the printed one from the header, so the two can
// differ. The sound is written even when the header has nothing to show.
void writeTempo(XmlWriter& w, const Notation& n, const ScoreHeader& header, Tick offset) {
    // The tempo in force at the start; every later change has its own mark.
    const std::string tempo = soundTempo(n.tempo.empty() ? 120 : n.tempo.front().bpm);
    const TempoMark& mark = header.tempo;
    const bool shown = !mark.words.empty() || mark.bpm;
    w.open("direction");
    if (shown) w.attribute("placement", "above");
    if (!mark.words.empty())
        w.open("direction-type").open("words").attribute("font-weight", "bold").text(mark.words).close().close();
    if (mark.bpm) {
        // The header's number is not clamped, and the largest finite double has 309 digits before
        // the point, which still fit.
        char perMinute[400];
        std::snprintf(perMinute, sizeof perMinute, "%.0f", std::round(*mark.bpm));
        w.open("direction-type").open("metronome").element("beat-unit", "quarter").element("per-minute", perMinute);
        w.close().close();
    }
    // A direction must hold at least one direction-type, so a tempo that is only heard gets empty
    // words.
    if (!shown) w.open("direction-type").empty("words").close();
    if (offset != 0) w.element("offset", offset);
    w.element("staff", 1);
    // The sound has to follow the staff inside the direction, which is why finish(), closing the
    // direction right after the staff, is not used here.
    w.open("sound").attribute("tempo", tempo).close();
    w.close();
}

void writeRegistration(XmlWriter& w, const RegisterMark& r, Tick offset) {
    open(w, r.hand == Hand::R ? "above" : "below");
    w.open("accordion-registration");
    if (r.high) w.empty("accordion-high");
    // The format takes 1 to 3 middle dots, so higher counts are cut to 3 and zero leaves the
    // element out. High, middle and low must come in this order.
    if (r.middle > 0) w.element("accordion-middle", std::min(3, r.middle));
    if (r.low) w.empty("accordion-low");
    w.close();
    finish(w, staffOf(r.hand), offset);
}

// A later tempo: a metronome mark that sounds.
void writeTempoChange(XmlWriter& w, const TempoPoint& tempo, Tick offset) {
    // The same rule as in soundTempo(), so that the printed mark and the sound start from one
    // value; a tempo that is not finite counts as 120.
    const double bpm = std::isfinite(tempo.bpm) ? std::clamp(tempo.bpm, 0.001, 6e7) : 120;
    char perMinute[400];
    // A tempo below 0.5 would round to 0, so the mark shows at least 1 while the sound keeps the
    // decimals.
    std::snprintf(perMinute, sizeof perMinute, "%.0f", std::max(1.0, std::round(bpm)));
    open(w, "above");
    w.open("metronome").element("beat-unit", "quarter").element("per-minute", perMinute).close();
    w.close();
    if (offset != 0) w.element("offset", offset);
    w.element("staff", 1);
    w.open("sound").attribute("tempo", soundTempo(bpm)).close();
    w.close();
}

// A chord label with a root as a chord symbol, so other programs read its
// root, kind and bass; the kind's text keeps the label's own spelling.
bool writeHarmony(XmlWriter& w, const Label& label, Tick offset) {
    std::optional<ChordSymbol> symbol = parseChordSymbol(label.text);
    // Nothing has been written yet at this point, so on false the caller can still write the label
    // as plain words.
    if (!symbol || !symbol->root) return false;
    const std::string text(trimText(label.text));
    // The quality built from the parsed symbol is only the fallback for a label whose written
    // quality cannot be cut out.
    std::string quality = chordQualityText(*symbol);
    // The label less its root and slash bass: what a reader prints after the root.
    if (std::optional<std::string_view> written = chordQualityWritten(text)) quality = std::string(*written);
    w.open("harmony").attribute("placement", "above");
    // The root's step counts letters from C, 0 to 6, and picks one character: 4 gives G.
    w.open("root").element("root-step", std::string(1, "CDEFGAB"[symbol->root->step]));
    if (symbol->root->alter != 0) w.element("root-alter", symbol->root->alter);
    w.close();
    w.open("kind").attribute("text", quality).text(musicXmlKindName(symbol->kind)).close();
    if (symbol->bass) {
        w.open("bass").element("bass-step", std::string(1, "CDEFGAB"[symbol->bass->step]));
        if (symbol->bass->alter != 0) w.element("bass-alter", symbol->bass->alter);
        w.close();
    }
    // Degrees come after the bass, as the schema wants root, kind, bass and degree in that order.
    for (const ChordDegree& d : symbol->degrees) {
        const char* type = d.type == ChordDegree::Type::Add     ? "add"
                           : d.type == ChordDegree::Type::Alter ? "alter"
                                                                : "subtract";
        // The kind's text already shows the degrees.
        w.open("degree").attribute("print-object", "no");
        w.element("degree-value", d.value).element("degree-alter", d.alter).element("degree-type", type);
        w.close();
    }
    if (offset != 0) w.element("offset", offset);
    w.element("staff", staffOf(label.hand));
    w.close();
    return true;
}

}  // namespace

// Gathers the marks of all kinds into one list, so the measure writer needs a single cursor to
// place them.
std::vector<Direction> collectDirections(const Notation& n) {
    std::vector<Direction> out;
    for (std::size_t i = 0; i < n.dynamics.size(); ++i) {
        const DynamicMark& d = n.dynamics[i];
        // A mark with an end is a wedge and becomes two entries with the same index, each written
        // where its own tick falls, perhaps in different measures.
        if (d.end) {
            out.push_back({d.tick, Kind::WedgeStart, i});
            out.push_back({*d.end, Kind::WedgeStop, i});
        } else {
            out.push_back({d.tick, Kind::Dynamic, i});
        }
    }
    for (std::size_t i = 0; i < n.bellows.size(); ++i) out.push_back({n.bellows[i].tick, Kind::Bellows, i});
    for (std::size_t i = 0; i < n.registers.size(); ++i) out.push_back({n.registers[i].tick, Kind::Registration, i});
    for (std::size_t i = 0; i < n.labels.size(); ++i) out.push_back({n.labels[i].tick, Kind::Label, i});
    // There is one opening tempo in every score, even when the notation lists none; writeTempo()
    // then falls back to 120.
    out.push_back({0, Kind::Tempo, 0});
    for (std::size_t i = 0; i < n.tempo.size(); ++i)
        if (n.tempo[i].tick > 0) out.push_back({n.tempo[i].tick, Kind::TempoChange, i});
    // The sort must be stable: marks on one tick keep the order they were added in, dynamics first
    // and tempo last. With wedges listed as 0 to 480 and 480 to 960, the stop at 480 thus comes
    // before the new start.
    std::stable_sort(out.begin(), out.end(), [](const Direction& a, const Direction& b) { return a.tick < b.tick; });
    return out;
}

void writeDirection(XmlWriter& w, const Notation& n, const ScoreHeader& header, const Direction& d, Tick offset) {
    switch (d.kind) {
        case Kind::WedgeStart:
        case Kind::WedgeStop: {
            // The stop is told by the kind alone; for a start, any mark other than "dim" opens a
            // crescendo.
            const char* type = d.kind == Kind::WedgeStop           ? "stop"
                               : n.dynamics[d.index].mark == "dim" ? "diminuendo"
                                                                   : "crescendo";
            open(w, "below");
            w.open("wedge").attribute("type", type).close();
            finish(w, 1, offset);
            break;
        }
        case Kind::Dynamic: {
            const std::string& mark = n.dynamics[d.index].mark;
            open(w, "below");
            // The dynamics element wraps either an empty element named after the mark or the free
            // text, and is closed here so that finish() closes the direction-type.
            w.open("dynamics");
            if (isDynamicsElement(mark))
                w.empty(mark);
            else
                w.element("other-dynamics", mark);
            w.close();
            finish(w, 1, offset);
            break;
        }
        case Kind::Bellows: {
            const bool push = n.bellows[d.index].dir == BellowsDirection::Push;
            open(w, "above");
            // The smufl attribute names the glyph, and the text serves readers that do not draw
            // it. Any direction but push is written as pull.
            w.open("other-direction").attribute("smufl", push ? "accdnPush" : "accdnPull").text(push ? "push" : "pull");
            w.close();
            finish(w, 1, offset);
            break;
        }
        case Kind::Registration:
            writeRegistration(w, n.registers[d.index], offset);
            break;
        case Kind::Label: {
            const Label& label = n.labels[d.index];
            // Chord symbols are tried first; a label without a readable root ends up as words
            // above its hand's staff.
            if (writeHarmony(w, label, offset)) break;
            open(w, "above");
            w.element("words", label.text);
            finish(w, staffOf(label.hand), offset);
            break;
        }
        case Kind::Tempo:
            writeTempo(w, n, header, offset);
            break;
        case Kind::TempoChange:
            writeTempoChange(w, n.tempo[d.index], offset);
            break;
    }
}

}  // namespace plivora::musicxml_writing
