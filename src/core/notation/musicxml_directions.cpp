#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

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

// The seconds at `tick` by the tempo list, as the playback tempo map counts
// them: 120 bpm without a tempo, the first tempo before its tick.
double secondsAt(const Notation& n, Tick tick) {
    auto secondsPerTick = [&](const TempoPoint& t) { return 60.0 / (t.bpm * n.ppq); };
    if (n.tempo.empty()) return static_cast<double>(tick) * secondsPerTick({0, 120});
    double seconds = 0;  // at the tick of tempo k
    std::size_t k = 0;
    for (; k + 1 < n.tempo.size() && n.tempo[k + 1].tick <= tick; ++k)
        seconds += static_cast<double>(n.tempo[k + 1].tick - n.tempo[k].tick) * secondsPerTick(n.tempo[k]);
    return seconds + static_cast<double>(tick - n.tempo[k].tick) * secondsPerTick(n.tempo[k]);
}

// A number with at most three decimals and no trailing zeros.
std::string threeDecimals(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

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

void writeTempo(XmlWriter& w, const Notation& n, const ScoreHeader& header, Tick offset) {
    double seconds = secondsAt(n, n.ppq);
    if (!(seconds >= 1e-6)) seconds = 1e-6;
    const std::string tempo = threeDecimals(60.0 / seconds);
    const TempoMark& mark = header.tempo;
    const bool shown = !mark.words.empty() || mark.bpm;
    w.open("direction");
    if (shown) w.attribute("placement", "above");
    if (!mark.words.empty())
        w.open("direction-type").open("words").attribute("font-weight", "bold").text(mark.words).close().close();
    if (mark.bpm) {
        char perMinute[400];
        std::snprintf(perMinute, sizeof perMinute, "%.0f", std::round(*mark.bpm));
        w.open("direction-type").open("metronome").element("beat-unit", "quarter").element("per-minute", perMinute);
        w.close().close();
    }
    if (!shown) w.open("direction-type").empty("words").close();
    if (offset != 0) w.element("offset", offset);
    w.element("staff", 1);
    w.open("sound").attribute("tempo", tempo).close();
    w.close();
}

void writeRegistration(XmlWriter& w, const RegisterMark& r, Tick offset) {
    open(w, r.hand == Hand::R ? "above" : "below");
    w.open("accordion-registration");
    if (r.high) w.empty("accordion-high");
    if (r.middle > 0) w.element("accordion-middle", std::min(3, r.middle));
    if (r.low) w.empty("accordion-low");
    w.close();
    finish(w, staffOf(r.hand), offset);
}

}  // namespace

std::vector<Direction> collectDirections(const Notation& n) {
    std::vector<Direction> out;
    for (std::size_t i = 0; i < n.dynamics.size(); ++i) {
        const DynamicMark& d = n.dynamics[i];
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
    out.push_back({0, Kind::Tempo, 0});
    std::stable_sort(out.begin(), out.end(), [](const Direction& a, const Direction& b) { return a.tick < b.tick; });
    return out;
}

void writeDirection(XmlWriter& w, const Notation& n, const ScoreHeader& header, const Direction& d, Tick offset) {
    switch (d.kind) {
        case Kind::WedgeStart:
        case Kind::WedgeStop: {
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
            open(w, "above");
            w.element("words", label.text);
            finish(w, staffOf(label.hand), offset);
            break;
        }
        case Kind::Tempo:
            writeTempo(w, n, header, offset);
            break;
    }
}

}  // namespace plivora::musicxml_writing
