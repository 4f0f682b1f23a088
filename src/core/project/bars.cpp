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

}  // namespace

Tick barLength(int ppq, const TimeSignature& ts) {
    return std::max<Tick>(1, beatLength(ppq, ts) * std::max(1, ts.num));
}

BarBeat barBeatOf(Tick tick, int ppq, const std::vector<TimeSignature>& timeSignatures) {
    const auto& sigs = orDefault(timeSignatures);
    Tick bar = 1;
    for (std::size_t i = 0; i < sigs.size(); ++i) {
        const TimeSignature& ts = sigs[i];
        Tick beat = beatLength(ppq, ts);
        Tick length = barLength(ppq, ts);
        bool last = i + 1 == sigs.size();
        if (last || tick < sigs[i + 1].tick) {
            Tick offset = tick - ts.tick;
            Tick within = offset - floorDiv(offset, length) * length;
            return {bar + floorDiv(offset, length), within / beat + 1};
        }
        bar += ceilDiv(sigs[i + 1].tick - ts.tick, length);
    }
    return {bar, 1};
}

Tick barStartTick(Tick bar, int ppq, const std::vector<TimeSignature>& timeSignatures) {
    const auto& sigs = orDefault(timeSignatures);
    Tick firstBar = 1;
    for (std::size_t i = 0; i < sigs.size(); ++i) {
        const TimeSignature& ts = sigs[i];
        Tick length = barLength(ppq, ts);
        bool last = i + 1 == sigs.size();
        Tick bars = last ? 0 : ceilDiv(sigs[i + 1].tick - ts.tick, length);
        if (last || bar < firstBar + bars) return ts.tick + std::max<Tick>(0, bar - firstBar) * length;
        firstBar += bars;
    }
    return 0;
}

}  // namespace plivora
