#pragma once

#include <memory>
#include <string>
#include <vector>

#include "playback/voice_setup.h"

namespace plivora {

// A decoded recording, one channel, kept in the layout that looped playback
// reads (see LoopedSample).
struct DecodedSample {
    int sampleRate = 0;
    Frame length = 0;           // frames of the recording
    std::vector<float> padded;  // see LoopedSample
    Frame loopStart = 0, loopEnd = 0;

    LoopedSample looped() const { return {padded.data(), loopStart, loopEnd, sampleRate}; }
};

// One recorded note and the pitches it serves.
struct SampleZone {
    int low = 0, high = 0;              // inclusive
    int root = 60;                      // sounds at playback rate 1
    double loopStart = 0, loopEnd = 0;  // seconds of the recording
    double tune = 0;                    // cents
    std::string asset;                  // the recording's name among the program's resources
    std::shared_ptr<const DecodedSample> audio;
};

// The accordion's reed zones, recordings not yet loaded.
std::vector<SampleZone> accordionZones();

// The first zone whose range holds the pitch, else the one whose root is
// nearest (the earlier on a tie). The list must not be empty.
const SampleZone& zoneFor(const std::vector<SampleZone>& zones, int pitch);

// Lays a decoded recording out for looped playback with the zone's loop
// points, rounded to whole frames and kept within the recording.
DecodedSample prepareLoop(std::vector<float> frames, int sampleRate, double loopStart, double loopEnd);

}  // namespace plivora
