#pragma once

#include <vector>

#include "base/ticks.h"
#include "project/project.h"

namespace plivora {

struct TempoSegment {
    Tick tick = 0;
    double sec = 0;         // the time at `tick`
    double secPerTick = 0;  // 60 / (bpm × ppq)
};

// Converts between ticks and seconds along a tempo list. Every conversion
// of the program goes through it.
class TempoMap {
public:
    // Sorts the list by tick (stable); an empty list is 120 bpm from tick 0.
    TempoMap(int ppq, std::vector<TempoPoint> tempo);

    int ppq() const { return ppq_; }
    const std::vector<TempoSegment>& segments() const { return segments_; }

    double tickToSeconds(double tick) const;
    // Fractional ticks.
    double secondsToTick(double seconds) const;

private:
    int ppq_;
    std::vector<TempoSegment> segments_;
};

}  // namespace plivora
