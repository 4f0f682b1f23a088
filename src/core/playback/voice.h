#pragma once

#include "playback/voice_setup.h"

namespace plivora {

// A voice being played by the audio thread: its spec and where it is.
class VoiceState {
public:
    VoiceState() = default;
    explicit VoiceState(const VoiceSetup& spec);

    VoiceId id() const { return spec_.id; }
    bool leftHand() const { return spec_.leftHand; }
    // The frame at which its sound has stopped.
    Frame end() const { return end_; }
    Frame start() const { return spec_.envelope.start; }
    // Whether it is fading out at `frame`: cut short, or past its hold.
    bool releasingAt(Frame frame) const { return (stopped_ && frame >= stopAt_) || frame >= spec_.envelope.holdEnd; }

    // Adds frames [blockStart, blockStart + count) of this voice to `out`.
    void render(float* out, Frame blockStart, int count);

    // Cuts the voice short at `at`: the gain it has there fades linearly to 0
    // within `fadeFrames`, and the sound stops at `at` + `stopFrames`. A voice
    // already cut short at or before `at` is left alone.
    void stop(Frame at, Frame fadeFrames, Frame stopFrames);

    // The gain at a frame, for tests and for `stop`.
    float gainAt(Frame frame) const;

private:
    struct Segment {
        float gain;   // at the frame asked for
        float slope;  // per frame
        Frame until;  // where the segment ends
    };
    Segment segmentAt(Frame frame) const;
    void renderSampled(float* out, int count, float gain, float slope);
    void renderSynth(float* out, int count, float gain, float slope);

    VoiceSetup spec_;
    Frame end_ = 0;
    bool stopped_ = false;
    Frame stopAt_ = 0;
    Frame fadeEnd_ = 0;
    float stopGain_ = 0;
    std::uint64_t position_ = 0;  // 32.32 fixed point, in padded recording frames
    double phase_[2] = {0, 0};
    float z1_ = 0, z2_ = 0;
};

}  // namespace plivora
