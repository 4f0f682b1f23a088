#pragma once

#include <vector>

#include "base/ticks.h"
#include "project/project.h"

namespace plivora {

// Bar arithmetic for many lookups over one metre map: the same answers as
// barBeatOf and barStartTick, found by binary search instead of a walk over
// every time signature, so that arranging stays linear in the notes.
class BarIndex {
public:
    BarIndex(int ppq, const std::vector<TimeSignature>& timeSignatures);

    Tick barOf(Tick tick) const;
    Tick barStart(Tick bar) const;
    // The last signature at or before the tick, or 4/4 when there is none.
    const TimeSignature& signatureAt(Tick tick) const;

private:
    struct Segment {
        TimeSignature signature;
        Tick length = 1;    // bar length in ticks
        Tick firstBar = 1;  // number of the segment's first bar
    };
    std::vector<Segment> segments_;
    std::vector<TimeSignature> signatures_;
    int ppq_;
    bool sorted_ = true;  // a damaged, unsorted list falls back to the walk
};

}  // namespace plivora
