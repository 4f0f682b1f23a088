#pragma once

#include <optional>

#include "playback/audio_output.h"

namespace plivora {

inline constexpr double kLatencyCap = 0.5;
inline constexpr double kHeardSmoothing = 0.05;

// What the output tells about the time being heard, read at one moment.
struct ClockReading {
    double now = 0;            // the audio clock
    double outputLatency = 0;  // NaN when unknown
    double baseLatency = 0;    // NaN when unknown
    std::optional<AudioTimestamp> timestamp;
    double wallNow = 0;
};

ClockReading readClock(const AudioOutput& output);

// The audio-clock time leaving the speakers now: the clock less the output
// latency, or the timestamp's estimate when it is plausible; a result just
// below `lastHeard` (by less than the smoothing window) keeps `lastHeard`,
// so the position never jitters backwards.
double heardTime(const ClockReading& reading, double lastHeard);

}  // namespace plivora
