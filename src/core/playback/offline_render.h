#pragma once

#include <functional>
#include <memory>

#include "playback/sampler.h"
#include "playback/timeline.h"

namespace plivora {

inline constexpr int kExportRate = 48000;

// Receives rendered interleaved stereo frames.
using FrameSink = std::function<void(const float* stereo, int frames)>;

// Plays the whole timeline through the transport, its voices, expression
// stage and compressor, on a clock that advances only as frames are
// rendered, and hands every frame from position 0 until the last voice has
// ended to `sink`. Without a sampler every voice is synthesised.
void renderTimeline(const PlaybackTimeline& timeline, std::shared_ptr<const Sampler> sampler, const FrameSink& sink,
                    int sampleRate = kExportRate);

}  // namespace plivora
