/*
 * Feeds the limiter quiet, loud and sudden signals, then a mixer with every voice in use, and
 * checks the level that comes out. The first test lines each output frame up with its input
 * through the limiter's latency, so it can follow the gain from frame to frame. The second sees
 * only the mixer's finished output and measures its peak.
 */
#include "playback/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "playback/mixer.h"
#include "playback_support.h"

namespace plivora {
namespace {

constexpr int kRate = 48000;

std::vector<float> sine(double frequency, double amplitude, double seconds) {
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / kRate));
    return x;
}

// Loud material comes out under the ceiling as a smoothly scaled copy of
// itself (not clipped), and quiet material passes unchanged, only delayed.
TEST(Limiter, KeepsEveryPeakUnderTheCeilingWithoutClipping) {
    struct Case {
        const char* name;
        std::vector<float> left, right;
        bool quiet;
    };
    std::vector<Case> cases;
    cases.push_back({"quiet sine", sine(440, 0.5, 0.5), sine(440, 0.5, 0.5), true});
    cases.push_back({"sine 12 dB over", sine(220, 4, 0.5), sine(220, 4, 0.5), false});
    cases.push_back({"loud right channel only", sine(440, 0.1, 0.5), sine(330, 3, 0.5), false});
    std::vector<float> burst(kRate / 2, 0.05f);
    // 40 frames are under a millisecond, and the level leaps from 0.05 to 8 with no rise to
    // announce it.
    for (std::size_t i = kRate / 4; i < kRate / 4 + 40; ++i) burst[i] = 8.0f;  // a sudden 40-frame peak
    cases.push_back({"sudden burst", burst, burst, false});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-6, 6);
    std::vector<float> loud(kRate / 2);
    for (float& v : loud) v = noise(random);
    cases.push_back({"loud noise", loud, loud, false});

    for (Case& c : cases) {
        Limiter limiter(kRate);
        // process works in place, so the case keeps the untouched input to compare with.
        std::vector<float> left = c.left, right = c.right;
        limiter.process(left.data(), right.data(), static_cast<int>(left.size()));
        const auto delay = static_cast<std::size_t>(limiter.latency());
        double previousGain = -1;
        for (std::size_t i = delay; i < left.size(); ++i) {
            // The louder channel stands for the frame on both sides, which lets a signal that is
            // loud on the right alone be judged by the same ratio.
            float in = std::max(std::abs(c.left[i - delay]), std::abs(c.right[i - delay]));
            float out = std::max(std::abs(left[i]), std::abs(right[i]));
            ASSERT_LE(out, kLimiterCeiling) << c.name << " at " << i;
            if (c.quiet) {
                ASSERT_EQ(left[i], c.left[i - delay]) << c.name << " at " << i;
                continue;
            }
            // Near a zero crossing the quotient would mean little. Such frames are skipped, and
            // the next loud one is compared with the last gain kept.
            if (in < 0.01f) continue;
            // The gain each frame got; a clipped frame would show as a jump.
            double gain = double(out) / in;
            if (previousGain >= 0) {
                ASSERT_NEAR(gain, previousGain, 0.02) << c.name << " at " << i;
            }
            previousGain = gain;
        }
    }
}

// Even the mixer's every voice at once, at full level, stays under -1 dBFS.
TEST(Limiter, FiveHundredTwelveVoicesNeverReachFullScale) {
    auto sampler = testing::realSampler();
    Mixer mixer(kRate);
    for (std::size_t k = 0; k < Mixer::kMaxVoices; ++k) {
        // Pitches run from 36 to 95 and then repeat, so many voices share a pitch and their levels
        // add up.
        VoiceSetup spec = sampler->voiceSetup(36 + int(k % 60), 0.01, 1.0, {0, 1.0}, mixer);
        spec.leftHand = k % 2 == 0;
        mixer.startVoice(spec);
    }
    std::vector<float> stereo(2 * kRate);
    mixer.render(stereo.data(), kRate);
    // Checked after rendering: a voice that was dropped or had ended would make the peak below
    // prove less.
    EXPECT_EQ(mixer.activeVoices(), Mixer::kMaxVoices);
    float peak = 0;
    for (float v : stereo) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.5f);                   // it is loud
    EXPECT_LE(20 * std::log10(peak), -1.0);  // yet under -1 dBFS
}

}  // namespace
}  // namespace plivora
