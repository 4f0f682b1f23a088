#include "playback/sample_zone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plivora {

std::vector<SampleZone> accordionZones() {
    // Loop points measured on the decoded recordings (tools/accordion_samples.py).
    auto zone = [](int root, int low, int high, double loopStart, double loopEnd) {
        return SampleZone{low, high, root, loopStart, loopEnd, 0, "accordion-" + std::to_string(root), nullptr};
    };
    return {
        zone(60, 0, 60, 1.66118, 8.26472),  zone(66, 61, 66, 1.98132, 6.39746), zone(72, 67, 72, 1.60408, 4.51664),
        zone(78, 73, 78, 1.07633, 3.26367), zone(84, 79, 84, 0.35796, 2.69569), zone(90, 85, 108, 0.15488, 1.1244),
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
