#include <gtest/gtest.h>

#include <vector>

#include "playback/mixer.h"
#include "playback/sampler.h"

namespace plivora {
namespace {

constexpr int kRate = 48000;

struct Planned {
    double start, end, level;
};

// A mixer with room for three voices, playing `planned` (ids 1, 2, 3) up to
// 0.1 s, then asked for a fourth (id 4): which voice ends to make room?
VoiceId givesWay(const std::vector<Planned>& planned) {
    Mixer mixer(kRate, false, 3);
    VoiceId id = 0;
    auto start = [&](Planned p) {
        VoiceSetup spec = synthVoiceSetup(60, p.start, p.end, {0, p.level}, mixer);
        spec.id = ++id;
        mixer.startVoice(spec);
    };
    for (Planned p : planned) start(p);
    std::vector<float> out(2 * kRate / 10);
    mixer.render(out.data(), kRate / 10);
    mixer.takeEnded([](VoiceId) {});
    start({0.11, 2, 1});
    mixer.render(out.data(), 64);
    std::vector<VoiceId> ended;
    mixer.takeEnded([&](VoiceId v) { ended.push_back(v); });
    EXPECT_EQ(ended.size(), 1u);
    return ended.empty() ? 0 : ended.front();
}

TEST(VoiceStealing, AtTheLimitTheOldestReleasingVoiceThenTheQuietestGivesWay) {
    struct Case {
        const char* name;
        std::vector<Planned> planned;
        VoiceId expected;  // 4: the new voice itself is not heard
    };
    const Case cases[] = {
        {"the oldest of two releasing", {{0.01, 0.06, 1}, {0.0, 0.05, 1}, {0, 10, 0.1}}, 2},
        {"a releasing one before a quieter held one", {{0, 10, 0.1}, {0, 0.07, 1}, {0, 10, 1}}, 2},
        {"else the quietest held", {{0, 10, 1}, {0, 10, 0.2}, {0, 10, 0.5}}, 2},
        {"one waiting for its start is kept", {{0, 10, 1}, {5, 6, 0.01}, {0, 10, 0.5}}, 3},
        {"all waiting: the new one is dropped", {{5, 6, 1}, {5, 6, 1}, {5, 6, 1}}, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(givesWay(c.planned), c.expected) << c.name;
}

}  // namespace
}  // namespace plivora
