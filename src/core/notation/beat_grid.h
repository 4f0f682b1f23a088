#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "base/ticks.h"
#include "notation/notation.h"

namespace plivora {

// A stretch of a bar written as a tuplet: `actual` notes in the time of
// `normal`, its onsets and ends on `steps` even grid points from its start
// (rounded to whole ticks: seven do not divide a quarter of 960 ticks).
struct TupletSpan {
    Tick start = 0;
    Tick len = 1;
    int actual = 3;
    int normal = 2;
    Tick steps = 3;
    Tick end() const { return start + len; }
    // The i-th grid point.
    Tick point(Tick i) const { return start + roundedDivision(i * len, steps); }
    // The grid point nearest `tick`.
    Tick snap(Tick tick) const { return point(roundedDivision((tick - start) * steps, len)); }
    // The shortest grid step.
    Tick unit() const { return std::max<Tick>(1, len / std::max<Tick>(1, steps)); }
    friend bool operator==(const TupletSpan&, const TupletSpan&) = default;

private:
    static Tick roundedDivision(Tick a, Tick b) { return a >= 0 ? (2 * a + b) / (2 * b) : -((b - 2 * a) / (2 * b)); }
};

// The grid one hand's notes are written on: thirty-seconds, or a tuplet's
// grid where the onsets fit it better. Found from the onsets alone, so notes
// read from a file's tuplets (which sit exactly on their ratio's grid) and
// notes played in tuplets come out alike:
// - in a metre of quarters or halves, triplets of an eighth, a quarter or a
//   half (sixteenth-note triplets inside), a sextuplet where all six
//   sixteenths of a beat are struck, and quintuplets and septuplets of a beat;
// - in a metre of eighths, triplets of an eighth or, within one beat, of a
//   quarter; in a compound metre (6/8, 9/8, 12/8), quadruplets of a
//   dotted-quarter beat whose notes quarter it (one that is only halved is
//   written in dotted eighths).
// Straight notes of any metre stay straight. A ppq that does not divide by
// three gets no triplets.
//
// The tuplets a file wrote come first, as it wrote them, where their notes
// still keep to them: onsets alone cannot tell six sixteenths from two
// triplets of them, or a duplet from dotted eighths.
class BeatGrid {
public:
    explicit BeatGrid(int ppq);

    // Chooses the tuplets from one hand's onsets as played (sorted) and the
    // tuplets its notes were written in (any order, repeats allowed).
    static BeatGrid choose(int ppq, const std::vector<Bar>& bars, const std::vector<Tick>& onsets,
                           std::vector<WrittenTuplet> written = {});

    // The tuplet holding `tick`, if it is in one.
    const TupletSpan* tupletAt(Tick tick) const;
    // The first tuplet starting after `tick`.
    const TupletSpan* nextTuplet(Tick tick) const;
    // The grid step where `tick` lies.
    Tick step(Tick tick) const;
    // The nearest grid point of the stretch holding `tick` (its ends included).
    Tick snap(Tick tick) const;
    bool anyTuplets() const { return !tuplets_.empty(); }
    const std::vector<TupletSpan>& tuplets() const { return tuplets_; }
    int ppq() const { return ppq_; }

private:
    int ppq_;
    Tick straight_;
    std::vector<TupletSpan> tuplets_;  // ascending, never overlapping

    void addWritten(const std::vector<Bar>& bars, const std::vector<Tick>& onsets, std::vector<WrittenTuplet> written);
};

}  // namespace plivora
