/*
 * Checks that tick and second conversions agree in both directions across tempo changes, at 960
 * ticks per quarter note.
 */
#include <gtest/gtest.h>

#include "playback/tempo_map.h"

namespace plivora {
namespace {

struct TempoCase {
    const char* name;
    std::vector<TempoPoint> tempo;
    double tick;
    double seconds;
};

TEST(TempoMap, ConvertsBothWays) {
    // At 120 bpm a quarter lasts 0.5 s, so ticks 0 to 1920 take 1 s; the next 960 ticks at 60 bpm
    // take another, giving 2.0. Zero seconds is the tick of the first entry: when that is 960 at
    // 60 bpm, tick 0 lies one quarter before it, at -1.0.
    const TempoCase cases[] = {
        {"empty list is 120 bpm", {}, 960, 0.5},
        {"120 then 60 bpm", {{0, 120}, {1920, 60}}, 2880, 2.0},
        {"inside the second tempo", {{0, 120}, {1920, 60}}, 2400, 1.5},
        {"unsorted entries are sorted", {{1920, 60}, {0, 120}}, 2880, 2.0},
        {"before the first entry uses the first", {{960, 60}}, 0, -1.0},
    };
    for (const TempoCase& c : cases) {
        TempoMap map(960, c.tempo);
        EXPECT_NEAR(map.tickToSeconds(c.tick), c.seconds, 1e-12) << c.name;
        EXPECT_NEAR(map.secondsToTick(c.seconds), c.tick, 1e-9) << c.name;
    }
}

TEST(TempoMap, SegmentsAndStableSort) {
    TempoMap map(960, {{1920, 60}, {0, 120}, {1920, 90}});
    ASSERT_EQ(map.segments().size(), 3u);
    EXPECT_EQ(map.segments()[0].tick, 0);
    EXPECT_DOUBLE_EQ(map.segments()[1].sec, 1.0);
    // Equal ticks keep their order: the later entry rules from its tick on.
    EXPECT_DOUBLE_EQ(map.segments()[2].secPerTick, 60.0 / (90 * 960));
    EXPECT_NEAR(map.tickToSeconds(1920 + 960), 1.0 + 60.0 / 90, 1e-12);
    EXPECT_NEAR(map.secondsToTick(0.25), 480, 1e-9);  // fractional results are kept
    // 0.2500005 s times 1920 ticks per second is 480.00096.
    EXPECT_NEAR(map.secondsToTick(0.2500005), 480.00096, 1e-6);
}

}  // namespace
}  // namespace plivora
