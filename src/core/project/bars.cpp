#include "project/bars.h"

#include <algorithm>

namespace plivora {

namespace {

const std::vector<TimeSignature>& orDefault(const std::vector<TimeSignature>& signatures) {
    static const std::vector<TimeSignature> kCommonTime{{0, 4, 4}};
    return signatures.empty() ? kCommonTime : signatures;
}

// A bad denominator from a damaged file never divides by zero.
Tick beatLength(int ppq, const TimeSignature& ts) {
    return std::max<Tick>(1, static_cast<Tick>(ppq) * 4 / std::max(1, ts.den));
}

// The bars one signature governs, up to the next signature, whose first bar
// starts afresh.
struct Stretch {
    const TimeSignature& ts;
    Tick firstBar = 1;
    Tick length = 1;  // of one bar
    Tick end = 0;     // the next signature's tick; unset for the last
    Tick bars = 0;    // rounded up; unset for the last
};

// The first stretch that `holds` accepts, else the last, which runs for ever.
template <class Holds>
Stretch stretchWhere(int ppq, const std::vector<TimeSignature>& timeSignatures, Holds holds) {
    const auto& sigs = orDefault(timeSignatures);
    Tick firstBar = 1;
    for (std::size_t i = 0;; ++i) {
        Stretch s{sigs[i], firstBar, barLength(ppq, sigs[i])};
        if (i + 1 == sigs.size()) return s;
        s.end = sigs[i + 1].tick;
        s.bars = ceilDiv(s.end - s.ts.tick, s.length);
        if (holds(s)) return s;
        firstBar += s.bars;
    }
}

}  // namespace

Tick barLength(int ppq, const TimeSignature& ts) {
    return std::max<Tick>(1, beatLength(ppq, ts) * std::max(1, ts.num));
}

BarBeat barBeatOf(Tick tick, int ppq, const std::vector<TimeSignature>& timeSignatures) {
    Stretch s = stretchWhere(ppq, timeSignatures, [tick](const Stretch& c) { return tick < c.end; });
    Tick offset = tick - s.ts.tick;
    Tick within = offset - floorDiv(offset, s.length) * s.length;
    return {s.firstBar + floorDiv(offset, s.length), within / beatLength(ppq, s.ts) + 1};
}

Tick barStartTick(Tick bar, int ppq, const std::vector<TimeSignature>& timeSignatures) {
    Stretch s = stretchWhere(ppq, timeSignatures, [bar](const Stretch& c) { return bar < c.firstBar + c.bars; });
    return s.ts.tick + std::max<Tick>(0, bar - s.firstBar) * s.length;
}

}  // namespace plivora
