/*
 * Converts between ticks and seconds over a list of tempo segments. The constructor sorts the
 * tempo points and gives each segment its start time, summed over the segments before it. Both
 * conversions find the last segment starting at or before the argument and continue linearly from
 * there.
 */
#include "playback/tempo_map.h"

#include <algorithm>

namespace plivora {

namespace {

constexpr double kDefaultBpm = 120;

// A tempo that is not a positive number would stop time or run it backwards;
// such an entry keeps the default tempo instead.
double usableBpm(double bpm) { return bpm > 0 && bpm < 1e9 ? bpm : kDefaultBpm; }

}  // namespace

TempoMap::TempoMap(int ppq, std::vector<TempoPoint> tempo) : ppq_(ppq > 0 ? ppq : kPpq) {
    // Stable, so of several points on one tick the last given wins: the earlier ones become
    // segments of no length, which the searches pass over.
    std::stable_sort(tempo.begin(), tempo.end(),
                     [](const TempoPoint& a, const TempoPoint& b) { return a.tick < b.tick; });
    if (tempo.empty()) tempo.push_back({0, kDefaultBpm});
    segments_.reserve(tempo.size());
    for (const TempoPoint& point : tempo) {
        TempoSegment segment{point.tick, 0, 60.0 / (usableBpm(point.bpm) * ppq_)};
        if (!segments_.empty()) {
            const TempoSegment& previous = segments_.back();
            segment.sec = previous.sec + static_cast<double>(point.tick - previous.tick) * previous.secPerTick;
        }
        segments_.push_back(segment);
    }
}

double TempoMap::tickToSeconds(double tick) const {
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](double t, const TempoSegment& s) { return t < static_cast<double>(s.tick); });
    // A tick before the first point uses that point's tempo and gives a negative time, since time
    // 0 lies at the first point.
    const TempoSegment& s = after == segments_.begin() ? segments_.front() : *(after - 1);
    return s.sec + (tick - static_cast<double>(s.tick)) * s.secPerTick;
}

double TempoMap::secondsToTick(double seconds) const {
    auto after = std::upper_bound(segments_.begin(), segments_.end(), seconds,
                                  [](double t, const TempoSegment& s) { return t < s.sec; });
    const TempoSegment& s = after == segments_.begin() ? segments_.front() : *(after - 1);
    return static_cast<double>(s.tick) + (seconds - s.sec) / s.secPerTick;
}

}  // namespace plivora
