#pragma once

// The steps buildNotation takes, one hand at a time; shared by its files only.

#include <vector>

#include "notation/beat_grid.h"
#include "notation/build_notation.h"

namespace plivora::notation_steps {

// Notes of one hand starting together (within a thirty-second).
struct Chord {
    Tick start = 0;
    Tick end = 0;
    std::vector<NoteHead> heads;           // one per distinct pitch, in the order they came
    std::vector<std::size_t> articulated;  // the events that joined with articulations
};

// One note of a hand on its way into a chord: where it was played and
// where it is written.
struct Struck {
    Tick tick = 0;    // as played
    Tick rawEnd = 0;  // as played
    Tick at = 0;      // on the grid, shared by the notes struck together
    Tick end = 0;     // on the grid, at least one step after `at`
    std::size_t event = 0;
    const std::vector<int>* pitches = nullptr;
    int pitch = 0;  // the only pitch, or -1 for several: compared without reaching the list

    bool samePitches(const Struck& other) const {
        return pitch >= 0 || other.pitch >= 0 ? pitch == other.pitch : *pitches == *other.pitches;
    }
};

// The most voices a staff is written in.
inline constexpr std::size_t kMaxVoices = 4;

// Notes of the hand (in played order) that follow each other within
// `window` ticks, each pitch once and all within a sixteenth, are written
// together at the first one's grid position: a chord struck unevenly or
// strummed.
void clusterOnsets(std::vector<Struck>& notes, Tick window, const BeatGrid& grid);

// A note is released where its pitch is struck again in the hand when it
// reaches at most a sixty-fourth into the repetition (legato); held on
// longer, it keeps its length and the repetition is written in unison with it.
void releaseBeforeRepeats(std::vector<Struck>& notes, int ppq);

// The chords of each voice of the hand. Notes struck together that end by
// the hand's next onset form one chord of the first free voice; a note held
// on past it goes, with those that end with it, to a voice of its own, so it
// keeps its length. A single line stays in the first voice. A pitch struck
// twice on one grid position is written once, at its longer length; the
// other note, when it is a strike shorter than a grid step before the
// written one, goes to `restruck`, to be written as its grace note.
std::vector<std::vector<Chord>> assignVoices(const std::vector<Struck>& notes, const std::vector<NotationEvent>& events,
                                             const BeatGrid& grid, std::vector<std::size_t>& restruck);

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
// to a sixteenth (an eighth-or-longer chord) or a thirty-second, or in a
// tuplet to its grid. Without `legato` (a voice of held notes, which
// ends where it was released) the length is only rounded.
void regulariseChordEnds(std::vector<Chord>& chords, const BeatGrid& grid, bool legato = true);

// Fills the hand's staff from the first bar with the chords and the rests
// between them, bar by bar; the tuplets of the grid are written in their
// values. Chords starting at or after the end of the last bar are left off; a
// chord running past it is cut there. The chords' heads move into the segments.
std::vector<NoteSegment> fillStaff(Hand hand, std::vector<Chord>& chords, const std::vector<Bar>& bars,
                                   const std::vector<NotationEvent>& events, const BeatGrid& grid);

// A further voice: its chords and the rests between them, in the bars it
// plays in only.
std::vector<NoteSegment> fillVoice(Hand hand, int voice, std::vector<Chord>& chords, const std::vector<Bar>& bars,
                                   const std::vector<NotationEvent>& events, const BeatGrid& grid);

// Spelled heads and printed accidentals, with the alterations of the bar in
// memory (shared by the voices of the staff); heads sorted by step.
void spellSegments(std::vector<NoteSegment>& segments, const Notation& notation);
void spellVoices(std::vector<std::vector<NoteSegment>*> voices, const Notation& notation);
void spellGraces(std::vector<GraceGroup>& graces, const Notation& notation);
// A chord whose notes were struck from the lowest upwards, spread over more
// than a thirty-second, is written with an arpeggio sign at its first
// note's place (a chord struck a little unevenly is written plain).
void markArpeggios(std::vector<NoteSegment>& voice, const std::vector<NotationEvent>& events, int ppq);
// Each grace group goes to the voice of the note it leads into: the written
// note it belongs to, else the first voice striking a note at its tick (not
// one tied on from before), else the first voice with a note there.
void placeGraces(std::vector<GraceGroup>& graces, const std::vector<std::vector<NoteSegment>*>& voices,
                 const std::vector<NotationEvent>& events);
// Beam groups by beat, then stem directions.
void beamSegments(std::vector<NoteSegment>& segments, const std::vector<Bar>& bars, int ppq);
void setStems(std::vector<NoteSegment>& segments, Hand hand);
// In a bar two or more voices share, the voice sounding higher on average
// takes its stems up and the next one down (a third up, a fourth down).
void setVoiceSides(std::vector<std::vector<NoteSegment>*> voices, const std::vector<Bar>& bars);

std::vector<NotationSlur> placeSlurs(const Notation& notation, const std::vector<Slur>& slurs);
std::vector<Hint> spellHints(const Notation& notation, const std::vector<HintInput>& hints);

}  // namespace plivora::notation_steps
