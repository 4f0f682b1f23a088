#pragma once

#include <cstdint>
#include <vector>

namespace plivora {

// The highest sample the output holds: -1.1 dBFS, a little under -1 dBFS so
// that rounding and dither to 16 bits stay below it too.
inline constexpr float kLimiterCeiling = 0.8810f;

// A look-ahead peak limiter on a stereo pair. Each frame's gain is the
// smaller of 1 and ceiling / peak (the louder channel), taken as the least
// over the look-ahead window, released slowly, and averaged over the window,
// so the gain is already down when a peak arrives and never steps. The output
// is the input delayed by `latency()` frames; no sample leaves above the
// ceiling.
class Limiter {
public:
    explicit Limiter(int sampleRate, float ceiling = kLimiterCeiling, double lookahead = 0.0015, double release = 0.08);

    // Frames by which the output trails the input.
    int latency() const { return window_ - 1; }
    float ceiling() const { return ceiling_; }
    // The gain in force on the last frame put out, for tests.
    float gain() const { return gain_; }

    // In place; never allocates.
    void process(float* left, float* right, int count);

private:
    int window_;
    float ceiling_;
    float releaseCoefficient_;
    std::vector<float> delayLeft_, delayRight_;  // the last `window_` input frames
    std::vector<float> smoothed_;                // the last `window_` released gains
    double sum_ = 0;                             // of smoothed_
    // The sliding minimum of the needed gains (a monotonic queue in a ring).
    std::vector<float> queueGain_;
    std::vector<std::int64_t> queueFrame_;
    std::size_t queueHead_ = 0, queueSize_ = 0;
    float released_ = 1;
    float gain_ = 1;
    std::int64_t frame_ = 0;
};

}  // namespace plivora
