#pragma once

#include <vector>

#include "base/ticks.h"
#include "project/project.h"

namespace plivora {

struct BarBeat {
    Tick bar = 1;   // from 1
    Tick beat = 1;  // from 1
    friend bool operator==(const BarBeat&, const BarBeat&) = default;
};

// Bar and beat of a tick. A metre change in the middle of a bar closes that
// bar early; the incomplete bar counts as a whole bar.
BarBeat barBeatOf(Tick tick, int ppq, const std::vector<TimeSignature>& timeSignatures);

// The tick at which a bar (from 1) starts.
Tick barStartTick(Tick bar, int ppq, const std::vector<TimeSignature>& timeSignatures);

}  // namespace plivora
