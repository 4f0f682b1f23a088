#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "base/ticks.h"
#include "notation/vertical_extents.h"
#include "project/project.h"

namespace plivora {

// The written score of one project value: the grand staff as the engraving,
// the staff view, the PDF and the MusicXML export all read it. Built by
// buildNotation (notation/build_notation.h), read-only afterwards. Every
// position is a tick of the project; note values are in quarter notes
// (4 whole, 2 half, 1 quarter, 0.5 eighth, 0.25 sixteenth, 0.125 thirty-second).

// Per-hand lists of a Notation are indexed right 0, left 1.
constexpr std::size_t handIndex(Hand hand) { return hand == Hand::R ? 0 : 1; }
inline constexpr Hand kHands[2] = {Hand::R, Hand::L};

// One bar: [tick, end) under the time signature num/den in force. A bar
// before a metre change may be shorter than its signature says.
struct Bar {
    Tick tick = 0;
    Tick end = 0;
    int num = 4;
    int den = 4;
    friend bool operator==(const Bar&, const Bar&) = default;
};

// One played note as it reached the score; heads point at it by index.
struct NotationEvent {
    int id = 0;  // the project note's id
    Hand hand = Hand::R;
    Tick tick = 0;
    Tick end = 0;  // tick + duration, not quantised
    std::optional<int> finger;
    std::optional<int> row;    // the button's row on a button accordion's right hand
    std::optional<int> alter;  // the chosen written alteration, kept only for a one-pitch event
    std::vector<Articulation> articulations;
};

struct NoteHead {
    int pitch = 60;                 // MIDI
    int step = 0;                   // staff step, middle C is 28
    int alter = 0;                  // the spelled alteration
    std::optional<int> accidental;  // the alteration to print, -2..+2, or none
    std::size_t event = 0;          // index into Notation::events
    bool tieToNext = false;         // tied to the same pitch in the hand's next segment
    friend bool operator==(const NoteHead&, const NoteHead&) = default;
};

// Where a voice stands in a bar it shares with another voice of its staff:
// the upper one has its stems (and rests) up, the lower one down.
enum class VoiceSide { Alone, Upper, Lower };

// A note or rest of a tuplet: `actual` notes written in the time of `normal`
// (a triplet: 3 in the time of 2). The first and last of the group say so.
struct TupletMark {
    int actual = 3;
    int normal = 2;
    bool start = false;
    bool stop = false;
    friend bool operator==(const TupletMark&, const TupletMark&) = default;
};

// A note or rest of one voice of a hand's staff. The segments of a voice
// follow each other in time and never cross a barline. The first voice fills
// the staff from the first bar to the end of the last (a silent bar holds a
// whole-bar rest); a further voice fills only the bars it plays in.
struct NoteSegment {
    Hand hand = Hand::R;
    Tick tick = 0;
    Tick len = 1;      // ticks, at least 1
    double value = 1;  // the written value in quarters (dotted: the undotted value)
    int dots = 0;      // 0 or 1
    bool rest = false;
    bool wholeBar = false;                    // a rest filling its whole bar, whatever the metre (value 4)
    std::vector<NoteHead> heads;              // ascending by staff step; empty for a rest
    std::optional<int> beam;                  // beam group number, from 1 per hand in staff order
    bool stemUp = true;                       // also the side of ties, slurs and articulations
    std::vector<Articulation> articulations;  // on the first segment of a note only
    int voice = 0;                            // 0 the hand's first voice, up to 3
    VoiceSide side = VoiceSide::Alone;
    std::optional<TupletMark> tuplet;  // a triplet's value is its written one (a triplet eighth: 0.5)
    bool arpeggio = false;             // a rolled chord: its notes struck upwards one after another
};

// Where a segment's finger numbers stand: over the right hand's notes and
// under the left hand's; in a bar two voices share, on each voice's stem side.
inline bool fingersAbove(const NoteSegment& s) {
    return s.side == VoiceSide::Alone ? s.hand == Hand::R : s.side == VoiceSide::Upper;
}

// Grace notes before the main note at `tick` (its quantised tick); always
// engraved as a slashed eighth, never tied.
struct GraceGroup {
    Hand hand = Hand::R;
    Tick tick = 0;
    std::vector<NoteHead> heads;  // ascending by staff step
    bool slash = true;            // an acciaccatura; else an appoggiatura
    int fromMain = 0;             // how many grace groups stand between this one and its main note
    int voice = 0;                // the voice of the note it leads into
    std::optional<int> mainId;    // that note's project id, where the score wrote it so
};

struct NotationSlur {
    Hand hand = Hand::R;
    Tick from = 0;  // ticks of the first segments of the two slurred notes
    Tick to = 0;
    int fromStep = 0;  // the heads the curve attaches to
    int toStep = 0;
    bool above = false;
    int fromVoice = 0;  // the voices of the two notes' segments
    int toVoice = 0;
    friend bool operator==(const NotationSlur&, const NotationSlur&) = default;
};

// A bracketed note that is shown but not played, beside the note of its
// hand that sounds at its tick: in the first voice playing one there.
struct Hint {
    Hand hand = Hand::R;
    Tick tick = 0;
    int step = 0;
    int alter = 0;
    int voice = 0;
    friend bool operator==(const Hint&, const Hint&) = default;
};

// A register change as the accordion symbol shows it.
struct RegisterMark {
    Hand hand = Hand::R;
    Tick tick = 0;
    bool low = false;   // a reed an octave below
    int middle = 0;     // reeds at written pitch
    bool high = false;  // a reed an octave above
    friend bool operator==(const RegisterMark&, const RegisterMark&) = default;
};

struct Notation;
// The number a bar is printed with (none, 0, for an upbeat).
int barNumberOf(const Notation& notation, std::size_t barIndex);
// The metre a bar is written in: an upbeat's is that of the bar after it.
std::pair<int, int> writtenMetre(const Notation& notation, std::size_t barIndex);

struct Notation {
    int ppq = kPpq;
    // The project's tempo list, sorted by tick; the playback TempoMap is built from it.
    std::vector<TempoPoint> tempo;
    int fifths = 0;                                    // the key at the start: keys.front().fifths
    std::vector<KeySignature> keys;                    // sorted, never empty, each within -7..+7
    std::vector<Bar> bars;                             // contiguous from tick 0, never empty
    std::vector<NotationEvent> events;                 // input events stably sorted by tick
    std::array<std::vector<NoteSegment>, 2> segments;  // per hand, its first voice, in time order
    // Per hand, the voices after the first (at most three), each in time
    // order: notes held while the hand moves on.
    std::array<std::vector<std::vector<NoteSegment>>, 2> moreVoices;
    std::array<std::vector<GraceGroup>, 2> graces;  // per hand, by tick
    std::vector<NotationSlur> slurs;
    std::vector<DynamicMark> dynamics;  // every hairpin; one plain mark per tick
    std::vector<BellowsMark> bellows;   // passed through unchanged
    std::vector<Label> labels;          // chord labels, passed through (plus one-note chord labels)
    std::vector<Hint> hints;
    std::vector<RegisterMark> registers;
    // The first bar is an upbeat: shorter than the metre that follows it, in
    // which it is written; it has no number, and the bar after it is bar 1.
    bool upbeat = false;
    Tick maxLen = 1;  // the longest segment over both hands, at least 1
    // verticalExtents of the whole score with the default minimums, computed
    // once when the notation is built.
    VerticalExtents extents;

    const std::vector<NoteSegment>& segmentsOf(Hand hand) const { return segments[handIndex(hand)]; }
    const std::vector<GraceGroup>& gracesOf(Hand hand) const { return graces[handIndex(hand)]; }
    // Every voice of the hand, the first one first; a voice's index is its number.
    std::vector<const std::vector<NoteSegment>*> voicesOf(Hand hand) const {
        std::vector<const std::vector<NoteSegment>*> out{&segments[handIndex(hand)]};
        for (const auto& voice : moreVoices[handIndex(hand)]) out.push_back(&voice);
        return out;
    }
};

}  // namespace plivora
