#pragma once

// Small notations built straight from events, and short views of what they hold.
#include <ostream>
#include <string>
#include <vector>

#include "notation/build_notation.h"

namespace plivora::testing {

constexpr Tick kQ = 960;  // a quarter at the project's ppq

inline NotationInput event(int id, Hand hand, Tick tick, Tick dur, std::vector<int> pitches) {
    NotationInput e;
    e.id = id;
    e.hand = hand;
    e.tick = tick;
    e.dur = dur;
    e.pitches = std::move(pitches);
    return e;
}

// Right-hand notes, one pitch each, ids from 1.
struct Played {
    Tick tick, dur;
    int pitch;
};
inline std::vector<NotationInput> rightHand(const std::vector<Played>& notes) {
    std::vector<NotationInput> events;
    for (const Played& n : notes)
        events.push_back(event(static_cast<int>(events.size()) + 1, Hand::R, n.tick, n.dur, {n.pitch}));
    return events;
}

inline Notation notate(std::vector<NotationInput> events, std::vector<TimeSignature> metres = {{0, 4, 4}},
                       std::vector<KeySignature> keys = {{0, 0}}, NotationExtras extras = {}) {
    NotationTiming timing;
    timing.timeSignatures = std::move(metres);
    timing.keySignatures = std::move(keys);
    timing.tempo = {{0, 120}};
    return buildNotation(std::move(events), timing, std::move(extras));
}

// A segment as tick, length, value, dots and whether it is a rest, tied on, or fills its bar.
struct Seg {
    Tick tick, len;
    double value;
    int dots = 0;
    bool rest = false;
    bool tied = false;
    bool wholeBar = false;
    friend bool operator==(const Seg&, const Seg&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Seg& s) {
        return o << "{" << s.tick << "+" << s.len << " v" << s.value << (s.dots ? "." : "") << (s.rest ? " rest" : "")
                 << (s.tied ? " tied" : "") << (s.wholeBar ? " bar" : "") << "}";
    }
};

inline std::vector<Seg> segs(const Notation& n, Hand hand = Hand::R) {
    std::vector<Seg> out;
    for (const NoteSegment& s : n.segmentsOf(hand))
        out.push_back(
            {s.tick, s.len, s.value, s.dots, s.rest, !s.heads.empty() && s.heads.front().tieToNext, s.wholeBar});
    return out;
}

// The printed accidental of each head of the hand, in order ("-" for none).
inline std::vector<std::string> accidentals(const Notation& n, Hand hand = Hand::R) {
    std::vector<std::string> out;
    for (const NoteSegment& s : n.segmentsOf(hand))
        for (const NoteHead& h : s.heads) out.push_back(h.accidental ? std::to_string(*h.accidental) : "-");
    return out;
}

// The beam number of each note segment of the hand (0 for none).
inline std::vector<int> beams(const Notation& n, Hand hand = Hand::R) {
    std::vector<int> out;
    for (const NoteSegment& s : n.segmentsOf(hand))
        if (!s.rest) out.push_back(s.beam.value_or(0));
    return out;
}

}  // namespace plivora::testing
