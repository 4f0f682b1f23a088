/*
 * Renders one voice by adding its samples to a block. render cuts the block where the gain's slope
 * changes, asks segmentAt for the gain and slope of that stretch and hands them to the recording
 * or the synthesiser loop. The playback position, the oscillator phases and the filter memory
 * carry over from stretch to stretch and from call to call, so blocks must be rendered in time
 * order without gaps.
 */
#include "playback/voice.h"

#include <algorithm>
#include <limits>

namespace plivora {

namespace {

constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
constexpr float kFraction = 1.0f / static_cast<float>(kOne);
constexpr Frame kNever = std::numeric_limits<Frame>::max();

// A sawtooth with its jump smoothed by a two-sample polynomial (PolyBLEP), so
// that it does not alias as harshly as a bare ramp.
inline float sawtooth(double phase, double step) {
    double value = 2 * phase - 1;
    // t runs from 0 to 1 in the step after the jump and from -1 to 0 in the step before it. At the
    // jump both sides are corrected to 0 (-1 + 1 and 1 - 1).
    if (phase < step) {
        double t = phase / step;
        value -= t + t - t * t - 1;
    } else if (phase > 1 - step) {
        double t = (phase - 1) / step;
        value -= t * t + t + t + 1;
    }
    return static_cast<float>(value);
}

}  // namespace

// Playback begins at padded frame 1, the recording's first, so the read at index - 1 lands on the
// padding.
VoiceState::VoiceState(const VoiceSetup& spec) : spec_(spec), end_(spec.envelope.end), position_(kOne) {}

float VoiceState::gainAt(Frame frame) const {
    Segment s = segmentAt(frame);
    return s.gain;
}

VoiceState::Segment VoiceState::segmentAt(Frame f) const {
    const Envelope& e = spec_.envelope;
    // From the stop on, the fade overrides the envelope. A gain of 0.5 over 100 frames falls by
    // 0.005 a frame.
    if (stopped_ && f >= stopAt_) {
        if (f >= fadeEnd_) return {0, 0, kNever};
        float slope = -stopGain_ / static_cast<float>(fadeEnd_ - stopAt_);
        return {stopGain_ + slope * static_cast<float>(f - stopAt_), slope, fadeEnd_};
    }
    // A piece before the stop ends there at the latest, so render asks again at that frame and
    // gets the fade.
    Frame cut = stopped_ ? stopAt_ : kNever;
    auto piece = [&](float gain, float slope, Frame until) { return Segment{gain, slope, std::min(until, cut)}; };
    if (f < e.start) return piece(0, 0, e.start);
    if (f < e.attackEnd) {
        float slope = e.peak / static_cast<float>(e.attackEnd - e.start);
        return piece(slope * static_cast<float>(f - e.start), slope, e.attackEnd);
    }
    if (f < e.holdEnd) return piece(e.peak, 0, e.holdEnd);
    if (f < e.releaseEnd) {
        float slope = -e.peak / static_cast<float>(e.releaseEnd - e.holdEnd);
        return piece(e.peak + slope * static_cast<float>(f - e.holdEnd), slope, e.releaseEnd);
    }
    return piece(0, 0, kNever);
}

void VoiceState::stop(Frame at, Frame fadeFrames, Frame stopFrames) {
    if (stopped_ && stopAt_ <= at) return;
    if (at >= end_) return;  // its sound has already stopped by then
    // Read before the fields below change, since segmentAt would otherwise answer from the new
    // stop with an old stopGain_.
    float gain = gainAt(at);
    stopped_ = true;
    stopAt_ = at;
    stopGain_ = gain;
    // At least one frame, because segmentAt divides by the length of the fade.
    fadeEnd_ = at + std::max<Frame>(1, fadeFrames);
    end_ = std::min(end_, at + stopFrames);
}

void VoiceState::render(float* out, Frame blockStart, int count) {
    Frame f = std::max(blockStart, spec_.envelope.start);
    Frame blockEnd = std::min(blockStart + count, end_);
    while (f < blockEnd) {
        // `until` lies after f in each case of segmentAt, so the loop advances. A block from 0 to
        // 256 with attackEnd at 100 is rendered as 100 and 156 frames.
        Segment s = segmentAt(f);
        Frame to = std::min(blockEnd, s.until);
        int n = static_cast<int>(to - f);
        float* dst = out + (f - blockStart);
        if (spec_.kind == VoiceSetup::Kind::Sampled)
            renderSampled(dst, n, s.gain, s.slope);
        else
            renderSynth(dst, n, s.gain, s.slope);
        f = to;
    }
}

// Catmull-Rom interpolation between the four frames around the position; the
// loop jumps back by whole loops, so every index stays within the padded data.
void VoiceState::renderSampled(float* out, int count, float gain, float slope) {
    const float* x = spec_.sample.frames;
    const std::uint64_t loopEnd = static_cast<std::uint64_t>(spec_.sample.loopEnd + 1) << 32;
    const std::uint64_t loopStart = static_cast<std::uint64_t>(spec_.sample.loopStart + 1) << 32;
    const std::uint64_t loopLength = loopEnd - loopStart;
    const std::uint64_t step = spec_.step;
    std::uint64_t pos = position_;
    for (int i = 0; i < count; ++i) {
        std::uint64_t index = pos >> 32;
        float t = static_cast<float>(pos & (kOne - 1)) * kFraction;
        float xm1 = x[index - 1], x0 = x[index], x1 = x[index + 1], x2 = x[index + 2];
        float c1 = 0.5f * (x1 - xm1);
        float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
        out[i] += gain * (((c3 * t + c2) * t + c1) * t + x0);
        gain += slope;
        pos += step;
        // With a loop from 100 to 300, position 305 becomes 100 + 205 % 200 = 105. The remainder
        // also covers a step longer than the loop and keeps the fraction; the loop must not be
        // empty.
        if (pos >= loopEnd) pos = loopStart + (pos - loopStart) % loopLength;
    }
    position_ = pos;
}

// Two detuned sawtooths through the low-pass biquad (transposed direct form II).
void VoiceState::renderSynth(float* out, int count, float gain, float slope) {
    const float b0 = spec_.b0, b1 = spec_.b1, b2 = spec_.b2, a1 = spec_.a1, a2 = spec_.a2;
    float z1 = z1_, z2 = z2_;
    for (int i = 0; i < count; ++i) {
        float in = 0;
        for (int k = 0; k < 2; ++k) {
            in += sawtooth(phase_[k], spec_.phaseStep[k]);
            phase_[k] += spec_.phaseStep[k];
            if (phase_[k] >= 1) phase_[k] -= 1;
        }
        float y = b0 * in + z1;
        // z1 takes the previous z2, so it is updated first.
        z1 = b1 * in - a1 * y + z2;
        z2 = b2 * in - a2 * y;
        out[i] += gain * y;
        gain += slope;
    }
    z1_ = z1;
    z2_ = z2;
}

}  // namespace plivora
