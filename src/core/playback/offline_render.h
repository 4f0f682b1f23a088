#pragma once

#include <functional>
#include <memory>

#include "playback/sampler.h"
#include "playback/timeline.h"

namespace plivora {

inline constexpr int kExportRate = 48000;

// The longest piece rendered to a file, in seconds of music (48 kHz stereo,
// 24 bits: a gigabyte an hour); a damaged file with a far-away note or a
// tempo near zero would last for years.
inline constexpr double kMaxRenderSeconds = 2 * 3600;

// Throws Error("too-long") for a timeline longer than kMaxRenderSeconds.
void checkRenderLength(const PlaybackTimeline& timeline);

// Receives rendered interleaved stereo frames.
using FrameSink = std::function<void(const float* stereo, int frames)>;

// Plays the whole timeline through the transport, its voices, expression
// stage and compressor, on a clock that advances only as frames are
// rendered, and hands every frame from position 0 until the last voice has
// ended to `sink`. Without a sampler every voice is synthesised. Throws
// Error("too-long") before rendering anything when the timeline lasts longer
// than kMaxRenderSeconds.
// With `room`, the instrument plays in a small room, which rings on for
// kRoomTail after the last voice.
inline constexpr double kRoomTail = 0.6;
void renderTimeline(const PlaybackTimeline& timeline, std::shared_ptr<const Sampler> sampler, const FrameSink& sink,
                    int sampleRate = kExportRate, bool room = false);

}  // namespace plivora
