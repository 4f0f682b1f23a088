/*
 * Works out which moment of the audio clock the listener hears now: readClock gathers the
 * readings, and heardTime computes from them and the caller's last result alone.
 */
#include "playback/heard_time.h"

#include <algorithm>
#include <cmath>

namespace plivora {

namespace {

bool positiveFinite(double x) { return std::isfinite(x) && x > 0; }

}  // namespace

ClockReading readClock(const AudioOutput& output) {
    return {output.currentTime(), output.outputLatency(), output.baseLatency(), output.timestamp(), output.wallClock()};
}

double heardTime(const ClockReading& r, double lastHeard) {
    double latency = positiveFinite(r.outputLatency) ? r.outputLatency
                     : std::isfinite(r.baseLatency)  ? r.baseLatency
                                                     : 0;
    latency = std::clamp(latency, 0.0, kLatencyCap);
    double heard = r.now - latency;
    if (r.timestamp && positiveFinite(r.timestamp->contextTime) && positiveFinite(r.timestamp->wallTime)) {
        double estimate = r.timestamp->contextTime + (r.wallNow - r.timestamp->wallTime);
        // With the clock at 10, an estimate of 9.9 is used, while 10.2 or 8.5 leaves the latency
        // figure.
        if (estimate <= r.now && estimate >= r.now - 1) heard = estimate;
    }
    // A drop of 0.05 s or more passes.
    if (heard < lastHeard && lastHeard - heard < kHeardSmoothing) heard = lastHeard;
    return heard;
}

}  // namespace plivora
