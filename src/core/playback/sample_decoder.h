#pragma once

#include <vector>

#include "io/bytes.h"

namespace plivora {

// Caps on a recording: the program's own are a few seconds long.
inline constexpr long long kMaxSampleFrames = 10'000'000;
inline constexpr int kMaxSampleChannels = 8;

struct DecodedAudio {
    int sampleRate = 0;
    int channels = 0;           // of the file
    std::vector<float> frames;  // one channel: the mean of the file's channels
};

// Decodes a FLAC (or any format libsndfile reads) held in memory. Throws
// Error("bad-sample", what is wrong) for bytes it cannot read, a rate outside
// 1 kHz-384 kHz, too many channels or too many frames.
DecodedAudio decodeAudio(ByteView bytes);

}  // namespace plivora
