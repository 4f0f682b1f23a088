#include "playback/limiter.h"

#include <algorithm>
#include <cmath>

namespace plivora {

Limiter::Limiter(int sampleRate, float ceiling, double lookahead, double release)
    : window_(std::max(1, static_cast<int>(std::lround(lookahead * sampleRate)) + 1)),
      ceiling_(ceiling),
      releaseCoefficient_(static_cast<float>(std::exp(-1.0 / (release * sampleRate)))),
      delayLeft_(static_cast<std::size_t>(window_), 0.0f),
      delayRight_(static_cast<std::size_t>(window_), 0.0f),
      smoothed_(static_cast<std::size_t>(window_), 1.0f),
      sum_(window_),
      queueGain_(static_cast<std::size_t>(window_) + 1),
      queueFrame_(static_cast<std::size_t>(window_) + 1) {}

void Limiter::process(float* left, float* right, int count) {
    const auto window = static_cast<std::size_t>(window_);
    const std::size_t capacity = queueGain_.size();
    for (int i = 0; i < count; ++i) {
        const std::int64_t n = frame_++;
        float peak = std::max(std::abs(left[i]), std::abs(right[i]));
        float needed = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        // Sliding minimum over the needed gains of the last `window_` frames.
        while (queueSize_ > 0 && queueGain_[(queueHead_ + queueSize_ - 1) % capacity] >= needed) --queueSize_;
        queueGain_[(queueHead_ + queueSize_) % capacity] = needed;
        queueFrame_[(queueHead_ + queueSize_) % capacity] = n;
        ++queueSize_;
        while (queueFrame_[queueHead_] <= n - window_) {
            queueHead_ = (queueHead_ + 1) % capacity;
            --queueSize_;
        }
        float least = queueGain_[queueHead_];
        // Down at once, up with the release time; never above the minimum.
        released_ = least < released_ ? least : least + (released_ - least) * releaseCoefficient_;
        const std::size_t slot = static_cast<std::size_t>(n) % window;
        sum_ += released_ - smoothed_[slot];
        smoothed_[slot] = released_;
        delayLeft_[slot] = left[i];
        delayRight_[slot] = right[i];
        // Every gain averaged here covers the frame leaving now, so the
        // average is no more than what that frame needs.
        const std::size_t out = static_cast<std::size_t>(n + 1) % window;
        gain_ = static_cast<float>(sum_ / window_);
        left[i] = std::clamp(delayLeft_[out] * gain_, -ceiling_, ceiling_);
        right[i] = std::clamp(delayRight_[out] * gain_, -ceiling_, ceiling_);
    }
}

}  // namespace plivora
