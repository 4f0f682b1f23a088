#include "notation/beat_grid.h"

#include <algorithm>
#include <cstdlib>

#include "notation/note_values.h"

namespace plivora {

BeatGrid::BeatGrid(int ppq) : ppq_(std::max(1, ppq)), straight_(gridOf(ppq_)), third_(std::max<Tick>(1, ppq_ / 6)) {}

BeatGrid BeatGrid::choose(int ppq, const std::vector<Bar>& bars, const std::vector<Tick>& onsets) {
    BeatGrid grid(ppq);
    const Tick beat = grid.ppq_;
    if (beat % 6 != 0 || beat < 24 || onsets.empty()) return grid;
    // A beat is written in triplets when its onsets sit nearer thirds of it
    // than the straight grid by a clear margin: more than a 48th of the beat
    // in all, and at most half the straight grid's error.
    const Tick margin = beat / 48;
    auto offBy = [](Tick offset, Tick step) { return std::llabs(offset - roundToMultiple(offset, step)); };
    auto onset = onsets.begin();
    for (const Bar& bar : bars) {
        if (bar.den != 4 && bar.den != 2) continue;
        for (Tick start = bar.tick; start + beat <= bar.end; start += beat) {
            onset = std::lower_bound(onset, onsets.end(), start);
            Tick straight = 0, third = 0;
            int count = 0;
            for (auto it = onset; it != onsets.end() && *it < start + beat; ++it, ++count) {
                straight += offBy(*it - start, grid.straight_);
                third += offBy(*it - start, grid.third_);
            }
            if (count >= 2 && straight - third > margin && 2 * third <= straight) grid.triplets_.push_back(start);
        }
    }
    return grid;
}

std::optional<Tick> BeatGrid::tripletBeat(Tick tick) const {
    auto it = std::upper_bound(triplets_.begin(), triplets_.end(), tick);
    if (it == triplets_.begin()) return std::nullopt;
    const Tick start = *std::prev(it);
    if (tick >= start + ppq_) return std::nullopt;
    return start;
}

std::optional<Tick> BeatGrid::nextTripletBeat(Tick tick) const {
    auto it = std::upper_bound(triplets_.begin(), triplets_.end(), tick);
    if (it == triplets_.end()) return std::nullopt;
    return *it;
}

Tick BeatGrid::snap(Tick tick) const {
    if (std::optional<Tick> start = tripletBeat(tick)) return *start + roundToMultiple(tick - *start, third_);
    const Tick straight = roundToMultiple(tick, straight_);
    // Rounding may reach into a triplet beat only at its start, a point of both grids.
    if (std::optional<Tick> start = tripletBeat(straight); start && *start != straight)
        return *start + roundToMultiple(straight - *start, third_);
    return straight;
}

}  // namespace plivora
