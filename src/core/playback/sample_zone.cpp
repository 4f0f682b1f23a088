#include "playback/sample_zone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plivora {

std::vector<SampleZone> accordionZones() {
    // One free reed each, loop points and tunes measured on the decoded
    // recordings (tools/reed_samples.py); each loop is a whole number of
    // periods, and the tune brings its pitch to the root.
    auto zone = [](int root, int low, int high, double loopStart, double loopEnd, double tune) {
        return SampleZone{low, high, root, loopStart, loopEnd, tune, "accordion-" + std::to_string(root), nullptr};
    };
    return {
        zone(54, 0, 54, 0.087731, 0.098538, -0.53),  zone(60, 55, 60, 0.048083, 0.051917, 5.01),
        zone(66, 61, 66, 0.027605, 0.033000, -3.45), zone(72, 67, 72, 0.017350, 0.025000, 1.24),
        zone(78, 73, 78, 0.016531, 0.020590, 2.07),  zone(84, 79, 84, 0.008844, 0.013625, 1.24),
        zone(90, 85, 90, 0.015351, 0.018050, -2.78), zone(96, 91, 108, 0.012289, 0.018026, 1.04),
    };
}

const SampleZone& zoneFor(const std::vector<SampleZone>& zones, int pitch) {
    for (const SampleZone& z : zones)
        if (z.low <= pitch && pitch <= z.high) return z;
    const SampleZone* nearest = &zones.front();
    for (const SampleZone& z : zones)
        if (std::abs(z.root - pitch) < std::abs(nearest->root - pitch)) nearest = &z;
    return *nearest;
}

DecodedSample prepareLoop(std::vector<float> frames, int sampleRate, double loopStart, double loopEnd) {
    DecodedSample s;
    s.sampleRate = sampleRate;
    s.length = static_cast<Frame>(frames.size());
    Frame length = std::max<Frame>(1, s.length);
    if (frames.empty()) frames.push_back(0);
    s.loopEnd = std::clamp<Frame>(std::llround(loopEnd * sampleRate), 1, length);
    s.loopStart = std::clamp<Frame>(std::llround(loopStart * sampleRate), 0, s.loopEnd - 1);
    s.padded.reserve(static_cast<std::size_t>(s.loopEnd) + 4);
    s.padded.push_back(frames[0]);
    s.padded.insert(s.padded.end(), frames.begin(), frames.begin() + s.loopEnd);
    // The frames after the seam are the loop's first frames again.
    for (Frame k = 0; k < 3; ++k)
        s.padded.push_back(frames[static_cast<std::size_t>(s.loopStart + k % (s.loopEnd - s.loopStart))]);
    return s;
}

}  // namespace plivora
