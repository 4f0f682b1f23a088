#pragma once

#include <optional>
#include <vector>

#include "notation/notation.h"

namespace plivora {

// One played note (or left-hand chord written as several heads) to notate.
struct NotationInput {
    int id = 0;
    Hand hand = Hand::R;
    Tick tick = 0;
    Tick dur = 1;
    std::vector<int> pitches;  // the pitches written on the staff
    std::optional<int> finger;
    std::optional<int> row;  // the button's row, where the score may print it
    std::optional<int> alter;
    std::vector<Articulation> articulations;
    // A written grace note: drawn small before the note written at this tick,
    // slashed for an acciaccatura, whatever its played length.
    std::optional<Tick> graceBefore;
    bool graceSlash = true;
    std::optional<int> graceOf;  // the id of the note it leads into
    // The tuplet the note's file wrote it in, while the note lies in it.
    std::optional<WrittenTuplet> tuplet;
};

struct NotationTiming {
    int ppq = kPpq;
    std::vector<TimeSignature> timeSignatures;
    std::vector<KeySignature> keySignatures;  // empty (or naming no key): the key is detected
    std::vector<TempoPoint> tempo;
};

// A ghost note of the project, shown in brackets.
struct HintInput {
    Hand hand = Hand::R;
    Tick tick = 0;
    int pitch = 60;
    std::optional<int> alter;
};

struct NotationExtras {
    std::vector<Slur> slurs;  // pairs of note ids
    std::vector<DynamicMark> dynamics;
    std::vector<BellowsMark> bellows;
    std::vector<Label> labels;
    std::vector<HintInput> hints;
    std::vector<RegisterMark> registers;
};

// The bars of a damaged or hostile project never exceed this many whole
// notes (a bar shorter than a whole note counts as one), so a note at a
// far-away tick or a metre of one-tick bars cannot make the score grow
// without bound. Real pieces stay far below: 200,000 bars of 4/4 play for
// more than four days at 120 bpm. Chords that start past the last bar are
// left off the staff, and a chord running past it is cut at its end.
inline constexpr Tick kMaxNotationWholes = 200'000;

// Bars from the time signatures up to `endTick`: every signature's bars from
// its tick until the next signature (cutting the bar before it short), the
// last signature's until endTick, and at least one. The signatures are taken
// in tick order; none means 4/4; a first signature after tick 0 is in force
// from tick 0.
std::vector<Bar> buildBars(const std::vector<TimeSignature>& timeSignatures, int ppq, Tick endTick);

// The index of the bar that holds the tick: the last bar starting at or
// before it, the first bar for a tick before every bar.
std::size_t barIndexAt(const std::vector<Bar>& bars, Tick tick);

// The notation of the events: quantised to thirty-seconds, gathered into
// chords and grace groups, laid out bar by bar in note values with ties,
// spelled in the key with the bar's accidentals, beamed by beat, with stems,
// slurs and bracketed hints. Never fails and always finite.
Notation buildNotation(std::vector<NotationInput> events, const NotationTiming& timing, NotationExtras extras);

}  // namespace plivora
