/*
 * Turns a written note with graces or an ornament into the notes to play, with times kept as
 * fractional ticks. expandWritten() places the graces first, then passes the shortened main note
 * to expandOrnament(), which chooses pitches and a step by kind and lets sequence() lay them out.
 * Alongside this, a fixed table links variant ids to ornaments, and is searched in both
 * directions.
 */
#include "project/ornament_expansion.h"

#include <algorithm>
#include <cmath>

#include "base/ticks.h"

namespace plivora {

namespace {

Ornament trill(bool startUpper, std::optional<double> speed) {
    Ornament o;
    o.kind = OrnamentKind::Trill;
    o.startUpper = startUpper;
    o.speed = speed;
    return o;
}

Ornament mordent(bool upper) {
    Ornament o;
    o.kind = OrnamentKind::Mordent;
    o.upper = upper;
    return o;
}

Ornament simple(OrnamentKind kind, int strokes = 0) {
    Ornament o;
    o.kind = kind;
    o.strokes = strokes;
    return o;
}

// Each fifth moves the tonic up seven semitones. With two sharps it is 14, pitch class 2; pitch 66
// lies 64 above that, class 4, which is in the scale.
bool inMajorScale(int pitch, int fifths) {
    static constexpr bool kScale[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
    int tonic = pitchClass(fifths * 7);
    return kScale[pitchClass(pitch - tonic)];
}

// Pitches one after another at a fixed step; the last one lasts to the end.
std::vector<PlayedNote> sequence(const PlayedNote& main, const std::vector<int>& pitches, double step) {
    std::vector<PlayedNote> out;
    double end = main.tick + main.dur;
    for (std::size_t k = 0; k < pitches.size(); ++k) {
        PlayedNote n;
        n.tick = main.tick + static_cast<double>(k) * step;
        // A step below one tick still gives notes of one tick, so they can overlap.
        n.dur = std::max(1.0, step);
        n.pitch = pitches[k];
        n.source = main.source;
        // The written finger belongs to the first note only; the others are left without one.
        if (k == 0) n.fingering = main.fingering;
        out.push_back(std::move(n));
    }
    if (!out.empty()) out.back().dur = std::max(1.0, end - out.back().tick);
    return out;
}

}  // namespace

const std::vector<OrnamentVariant>& ornamentVariants() {
    static const std::vector<OrnamentVariant> variants{
        {"trill-upper", trill(true, std::nullopt)},
        {"trill-upper-fast", trill(true, 16.0)},
        {"trill-main", trill(false, std::nullopt)},
        {"trill-main-fast", trill(false, 16.0)},
        {"mordent-upper", mordent(true)},
        {"mordent-lower", mordent(false)},
        {"turn", simple(OrnamentKind::Turn)},
        {"tremolo-2", simple(OrnamentKind::Tremolo, 2)},
        {"tremolo-3", simple(OrnamentKind::Tremolo, 3)},
    };
    return variants;
}

std::optional<Ornament> ornamentForVariant(std::string_view id) {
    for (const auto& v : ornamentVariants())
        if (v.id == id) return v.ornament;
    return std::nullopt;
}

// Looks for an exact match, then settles for the same kind: a trill from the upper note at speed
// 12 shows as "trill-upper", and a tremolo of 4 strokes as "tremolo-3". The returned view points
// to static text, so it stays valid.
std::string_view currentVariant(const Ornament& ornament) {
    for (const auto& v : ornamentVariants())
        if (v.ornament == ornament) return v.id;
    switch (ornament.kind) {
        case OrnamentKind::Trill:
            return ornament.startUpper ? "trill-upper" : "trill-main";
        case OrnamentKind::Mordent:
            return ornament.upper ? "mordent-upper" : "mordent-lower";
        case OrnamentKind::Tremolo:
            return "tremolo-3";
        case OrnamentKind::Turn:
            break;
    }
    return "turn";
}

// A major scale never skips two semitones in a row, so when the semitone above is outside it, the
// whole tone is inside. Without sharps or flats, 64 gives 65 and 60 gives 62.
int upperNeighbour(int pitch, int fifths) {
    if (inMajorScale(pitch + 1, fifths)) return pitch + 1;
    return pitch + 2;
}

int lowerNeighbour(int pitch, int fifths) {
    if (inMajorScale(pitch - 1, fifths)) return pitch - 1;
    return pitch - 2;
}

std::vector<PlayedNote> expandOrnament(const PlayedNote& main, const Ornament& ornament, int fifths, int ppq) {
    const double dur = main.dur;
    const int upper = upperNeighbour(main.pitch, fifths);
    const int lower = lowerNeighbour(main.pitch, fifths);
    switch (ornament.kind) {
        case OrnamentKind::Trill: {
            double speed = ornament.speed.value_or(8.0);
            // Ticks for one trill note: at 480 ppq the default speed of 8 gives 60. A speed of
            // zero or less falls back to that default.
            double c = speed > 0 ? ppq / speed : ppq / 8.0;
            double n = std::floor(dur / c);
            // Too short for three notes, it becomes an upper mordent, whichever note the trill was
            // to start on. The negated test also catches a NaN.
            if (!(n >= 3)) return expandOrnament(main, mordent(true), fifths, ppq);
            // A very fast trill on a very long note is still a bounded list.
            std::size_t count = static_cast<std::size_t>(std::min(n, 100000.0));
            std::vector<int> pitches;
            pitches.reserve(count + 1);
            for (std::size_t k = 0; k < count; ++k)
                pitches.push_back((k % 2 == 0) == ornament.startUpper ? upper : main.pitch);
            // A trill ends on the main note. Started there with 8 notes, it would stop on the
            // upper one, so a ninth is added; the step is then taken from the final count, and 480
            // ticks give 9 notes of about 53.3.
            if (pitches.back() != main.pitch) pitches.push_back(main.pitch);
            return sequence(main, pitches, dur / static_cast<double>(pitches.size()));
        }
        // The first two notes take at most a quarter of the length each, so the last keeps at
        // least half. At 480 ppq, 480 ticks split into 60, 60 and 360, and 120 ticks into 30, 30
        // and 60.
        case OrnamentKind::Mordent:
            return sequence(main, {main.pitch, ornament.upper ? upper : lower, main.pitch},
                            std::min(ppq / 8.0, dur / 4));
        // Up to ppq ticks the four notes are even. A longer turn plays three quick ones and holds
        // the last: at 480 ppq, 960 ticks give 60, 60, 60 and 780.
        case OrnamentKind::Turn:
            return sequence(main, {upper, main.pitch, lower, main.pitch}, dur <= ppq ? dur / 4 : ppq / 8.0);
        case OrnamentKind::Tremolo: {
            // Each stroke halves the repeated note: 3 strokes at 480 ppq give 60 ticks, so 480
            // ticks hold 8 notes. The minimum of one note below keeps the division by count valid
            // when the note is very short.
            double c = ppq / std::pow(2.0, std::clamp(ornament.strokes, 0, 8));
            double n = std::max(1.0, std::round(dur / c));
            std::size_t count = static_cast<std::size_t>(std::min(n, 100000.0));
            return sequence(main, std::vector<int>(count, main.pitch), dur / static_cast<double>(count));
        }
    }
    return {main};
}

std::vector<PlayedNote> expandGraces(const PlayedNote& main, const Graces& graces, int ppq,
                                     const std::vector<int>& fingers) {
    std::vector<PlayedNote> out;
    const std::size_t count = graces.pitches.size();
    if (count == 0) return {main};
    // A single grace without a slash takes half the main note; otherwise each grace gets an eighth
    // of ppq. Together they never take more than half: at 480 ppq, five graces on a 480-tick note
    // want 300 ticks, get 240, and last 48 each.
    double r = count == 1 && !graces.slash ? main.dur / 2 : ppq / 8.0;
    double s = std::min(r * static_cast<double>(count), main.dur / 2);
    double each = s / static_cast<double>(count);
    for (std::size_t k = 0; k < count; ++k) {
        PlayedNote g;
        g.tick = main.tick + static_cast<double>(k) * each;
        g.dur = std::max(1.0, each);
        g.pitch = graces.pitches[k];
        g.source = main.source;
        if (k < fingers.size()) g.fingering = fingers[k];
        out.push_back(std::move(g));
    }
    PlayedNote rest = main;
    // The same rounded amount is added to the start and taken from the length, so the main note
    // still ends where it was written, unless the one-tick minimum applies.
    rest.tick = main.tick + std::round(s);
    rest.dur = std::max(1.0, main.dur - std::round(s));
    out.push_back(std::move(rest));
    return out;
}

std::vector<PlayedNote> expandWritten(const PlayedNote& written, const Origin& origin, int ppq) {
    std::vector<PlayedNote> out;
    PlayedNote main = written;
    if (origin.graces && !origin.graces->pitches.empty()) {
        out = expandGraces(written, *origin.graces, ppq);
        // expandGraces() puts the shortened main note last. It is taken off the list here so that
        // the ornament can replace it rather than sound on top of it.
        main = out.back();
        out.pop_back();
    }
    if (origin.ornament) {
        for (PlayedNote& n : expandOrnament(main, *origin.ornament, origin.fifths, ppq)) out.push_back(std::move(n));
    } else {
        out.push_back(std::move(main));
    }
    return out;
}

}  // namespace plivora
