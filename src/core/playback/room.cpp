/*
 * Adds a short reverberation to a stereo block in place. The constructor sizes each side's delay
 * lines from the sample rate, and process() sends the scaled mean of both channels through run()
 * once per side for each frame. Lines, positions and filter states persist between calls, so a
 * tail carries on from one block into the next.
 */
#include "playback/room.h"

#include <algorithm>
#include <cmath>

namespace plivora {

namespace {

// Delays in milliseconds: the combs' set the room's size, the all-passes
// smear the echoes; the right side's are a little longer.
constexpr double kCombMs[4] = {12.7, 13.6, 14.5, 15.4};
constexpr double kAllpassMs[2] = {5.0, 1.7};
constexpr double kSpreadMs = 0.5;
constexpr float kFeedback = 0.72f;
constexpr float kDamping = 0.3f;
constexpr float kAllpassFeedback = 0.5f;
constexpr float kWet = 0.12f;
constexpr float kInput = 0.25f;  // the combs sum four copies

// At least one sample long, because run() takes remainders by the size; 12.7 ms at 48000 Hz is
// 609.6, so 610 samples.
std::vector<float> line(double ms, int sampleRate) {
    return std::vector<float>(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(ms * sampleRate / 1000))),
                              0.0f);
}

}  // namespace

Room::Room(int sampleRate) {
    for (int s = 0; s < 2; ++s) {
        double spread = s * kSpreadMs;
        for (int k = 0; k < 4; ++k) sides_[s].combs[k].line = line(kCombMs[k] + spread, sampleRate);
        for (int k = 0; k < 2; ++k) sides_[s].allpasses[k].line = line(kAllpassMs[k] + spread / 2, sampleRate);
    }
}

float Room::run(Side& side, float in) {
    float out = 0;
    for (Delay& c : side.combs) {
        float delayed = c.line[c.at];
        c.store = delayed * (1 - kDamping) + c.store * kDamping;
        c.line[c.at] = in + c.store * kFeedback;
        c.at = (c.at + 1) % c.line.size();
        out += delayed;
    }
    for (Delay& a : side.allpasses) {
        float delayed = a.line[a.at];
        a.line[a.at] = out + delayed * kAllpassFeedback;
        a.at = (a.at + 1) % a.line.size();
        out = delayed - out;
    }
    return out;
}

void Room::process(float* left, float* right, int count) {
    for (int i = 0; i < count; ++i) {
        // Taken before either channel is written, so both sides hear the same dry signal.
        float in = kInput * 0.5f * (left[i] + right[i]);
        left[i] += kWet * run(sides_[0], in);
        right[i] += kWet * run(sides_[1], in);
    }
}

}  // namespace plivora
