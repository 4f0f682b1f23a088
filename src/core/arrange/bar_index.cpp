/*
 * Cuts the metre map into segments that know their bar length and first bar number, so a lookup
 * finds its segment and needs one division or multiplication. If signature ticks ever run
 * backwards, sorted_ is cleared and lookups walk the signature list instead.
 */
#include "arrange/bar_index.h"

#include <algorithm>

#include "project/bars.h"

namespace plivora {

BarIndex::BarIndex(int ppq, const std::vector<TimeSignature>& timeSignatures) : signatures_(timeSignatures), ppq_(ppq) {
    if (signatures_.empty()) signatures_.push_back(TimeSignature{0, 4, 4});
    Tick bar = 1;
    for (std::size_t i = 0; i < signatures_.size(); ++i) {
        const TimeSignature& ts = signatures_[i];
        Segment segment{ts, barLength(ppq, ts), bar};
        segments_.push_back(segment);
        if (i + 1 < signatures_.size()) {
            if (signatures_[i + 1].tick < ts.tick) sorted_ = false;
            // A signature change inside a bar ends that bar early, yet it still counts. With bars
            // of 1920 ticks from tick 0 and a change at 4800, 2.5 rounds up to 3 and the next
            // segment starts at bar 4.
            bar += ceilDiv(signatures_[i + 1].tick - ts.tick, segment.length);
        }
    }
}

Tick BarIndex::barOf(Tick tick) const {
    if (!sorted_) return barBeatOf(tick, ppq_, signatures_).bar;
    std::ptrdiff_t i =
        std::max<std::ptrdiff_t>(0, lastAtOrBefore(segments_, tick, [](const Segment& s) { return s.signature.tick; }));
    const Segment& s = segments_[static_cast<std::size_t>(i)];
    return s.firstBar + floorDiv(tick - s.signature.tick, s.length);
}

Tick BarIndex::barStart(Tick bar) const {
    if (!sorted_) return barStartTick(bar, ppq_, signatures_);
    std::ptrdiff_t i =
        std::max<std::ptrdiff_t>(0, lastAtOrBefore(segments_, bar, [](const Segment& s) { return s.firstBar; }));
    const Segment& s = segments_[static_cast<std::size_t>(i)];
    return s.signature.tick + std::max<Tick>(0, bar - s.firstBar) * s.length;
}

const TimeSignature& BarIndex::signatureAt(Tick tick) const {
    static const TimeSignature kCommonTime{0, 4, 4};
    std::ptrdiff_t i = sorted_ ? lastAtOrBefore(signatures_, tick) : -1;
    // Without order the whole list is scanned, and the last match in list order wins.
    if (!sorted_)
        for (std::size_t k = 0; k < signatures_.size(); ++k)
            if (signatures_[k].tick <= tick) i = static_cast<std::ptrdiff_t>(k);
    return i >= 0 ? signatures_[static_cast<std::size_t>(i)] : kCommonTime;
}

}  // namespace plivora
