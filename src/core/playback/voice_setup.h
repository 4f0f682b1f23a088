#pragma once

#include <cstdint>

namespace plivora {

// Frames of the audio clock: the output's sample clock, counted from its start.
using Frame = std::int64_t;
using VoiceId = std::uint64_t;

// A recording prepared for looped playback: one frame of padding before the
// first, then the recording up to its loop end, then the first frames of the
// loop again, so that 4-point interpolation reads across the seam without
// wrapping indexes.
struct LoopedSample {
    const float* frames = nullptr;  // frames[0] is the padding
    Frame loopStart = 0;            // frames of the recording (without the padding)
    Frame loopEnd = 0;
    int sampleRate = 0;
};

// The gain envelope of a voice in frames: 0 at `start`, linear up to `peak`
// by `attackEnd`, held until `holdEnd`, linear down to 0 by `releaseEnd`; the
// sound stops at `end`.
struct Envelope {
    Frame start = 0;
    Frame attackEnd = 0;
    Frame holdEnd = 0;
    Frame releaseEnd = 0;
    Frame end = 0;
    float peak = 0;
};

// Everything the audio thread needs to play one voice, worked out on the
// interface thread.
struct VoiceSetup {
    enum class Kind : std::uint8_t { Sampled, Synth };
    Kind kind = Kind::Synth;
    VoiceId id = 0;
    // The hand it sounds for: the two hands stand slightly apart in stereo.
    bool leftHand = false;
    Envelope envelope;
    // Sampled: the recording and the playback step in recording frames per
    // output frame, as 32.32 fixed point.
    LoopedSample sample;
    std::uint64_t step = 0;
    // Synthesised: two sawtooth increments in cycles per frame, and the
    // low-pass biquad (normalised by a0).
    double phaseStep[2] = {0, 0};
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

}  // namespace plivora
