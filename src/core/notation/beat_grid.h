#pragma once

#include <optional>
#include <vector>

#include "base/ticks.h"
#include "notation/notation.h"

namespace plivora {

// The grid one hand's notes are written on, beat by beat: thirty-seconds, or
// sixteenth-note triplets in a quarter-note beat whose onsets fit thirds of
// the beat better. Triplet beats are whole quarters counted from the start of
// a bar in a metre of quarters or halves; the ppq must divide by six.
class BeatGrid {
public:
    explicit BeatGrid(int ppq);

    // Chooses the triplet beats from one hand's onsets as played (sorted).
    static BeatGrid choose(int ppq, const std::vector<Bar>& bars, const std::vector<Tick>& onsets);

    // The start of the triplet beat holding `tick`, if it is in one.
    std::optional<Tick> tripletBeat(Tick tick) const;
    // The first triplet beat starting after `tick`.
    std::optional<Tick> nextTripletBeat(Tick tick) const;
    // The grid step where `tick` lies.
    Tick step(Tick tick) const { return tripletBeat(tick) ? third_ : straight_; }
    // The nearest grid point of the beat holding `tick` (its ends included).
    Tick snap(Tick tick) const;
    bool anyTriplets() const { return !triplets_.empty(); }
    int ppq() const { return ppq_; }

private:
    int ppq_;
    Tick straight_;
    Tick third_;
    std::vector<Tick> triplets_;  // the triplet beats' starts, ascending
};

}  // namespace plivora
