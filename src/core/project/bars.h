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

// Division rounding down (up), for ticks before the reference too.
constexpr Tick floorDiv(Tick a, Tick b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
constexpr Tick ceilDiv(Tick a, Tick b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// The length of a bar in the signature, at least one tick even for the bad
// numerators and denominators of a damaged file.
Tick barLength(int ppq, const TimeSignature& ts);

// The tick at which a bar (from 1) starts.
Tick barStartTick(Tick bar, int ppq, const std::vector<TimeSignature>& timeSignatures);

}  // namespace plivora
