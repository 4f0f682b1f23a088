/*
 * Answers NaN, meaning unknown, for outputs that override neither latency; test with std::isnan.
 */
#include "playback/audio_output.h"

#include <limits>

namespace plivora {

double AudioOutput::outputLatency() const { return std::numeric_limits<double>::quiet_NaN(); }
double AudioOutput::baseLatency() const { return std::numeric_limits<double>::quiet_NaN(); }

}  // namespace plivora
