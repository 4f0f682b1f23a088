#pragma once

// The steps buildNotation takes, one hand at a time; shared by its files only.

#include <vector>

#include "notation/build_notation.h"

namespace plivora::notation_steps {

// Notes of one hand starting together (within a thirty-second).
struct Chord {
    Tick start = 0;
    Tick end = 0;
    std::vector<NoteHead> heads;           // one per distinct pitch, in the order they came
    std::vector<std::size_t> articulated;  // the events that joined with articulations
};

// The bar of ticks that come mostly in order: walks forward from the last
// answer, and searches only when sent back.
class BarCursor {
public:
    explicit BarCursor(const std::vector<Bar>& bars) : bars_(bars) {}
    std::size_t at(Tick tick) {
        if (tick < bars_[index_].tick) index_ = barIndexAt(bars_, tick);
        while (index_ + 1 < bars_.size() && bars_[index_ + 1].tick <= tick) ++index_;
        return index_;
    }

private:
    const std::vector<Bar>& bars_;
    std::size_t index_ = 0;
};

// Heads ascending by staff step (then pitch), keeping the order of equals.
void sortByStep(std::vector<NoteHead>& heads);

// Legato where the next chord follows closely; otherwise the length rounded
// to a sixteenth (an eighth-or-longer chord) or a thirty-second.
void regulariseChordEnds(std::vector<Chord>& chords, int ppq);

// Fills the hand's staff from the first bar with the chords and the rests
// between them, bar by bar. Chords starting at or after the end of the last
// bar are left off; a chord running past it is cut there. The chords' heads
// move into the segments.
std::vector<NoteSegment> fillStaff(Hand hand, std::vector<Chord>& chords, const std::vector<Bar>& bars,
                                   const std::vector<NotationEvent>& events, int ppq);

// Spelled heads and printed accidentals, with the alterations of the bar in
// memory; heads sorted by step.
void spellSegments(std::vector<NoteSegment>& segments, const Notation& notation);
void spellGraces(std::vector<GraceGroup>& graces, const Notation& notation);
// Beam groups by beat, then stem directions.
void beamSegments(std::vector<NoteSegment>& segments, const std::vector<Bar>& bars, int ppq);
void setStems(std::vector<NoteSegment>& segments, Hand hand);

std::vector<NotationSlur> placeSlurs(const Notation& notation, const std::vector<Slur>& slurs);
std::vector<Hint> spellHints(const Notation& notation, const std::vector<HintInput>& hints);

}  // namespace plivora::notation_steps
