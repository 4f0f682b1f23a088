/*
 * Checks the translation between dynamic events, volume curves and written marks. One path turns
 * events into curve points, another turns events into named marks, and a third builds a curve
 * straight from marks. The curve tests share a helper that compares point by point, and a table of
 * small cases fixes how hairpins, spikes, events at one tick and clamping behave.
 */
#include <gtest/gtest.h>

#include "project/dynamics.h"

namespace plivora {
namespace {

using E = DynamicEvent;
// A shape tells how the curve arrives at its point: Step holds the old value until that tick,
// Linear ramps from the point before.
constexpr CurveShape S = CurveShape::Step;
constexpr CurveShape L = CurveShape::Linear;

// ASSERT_EQ leaves just this helper, so unequal sizes never index past the end while the caller
// goes on to its next case.
void expectCurve(const std::vector<ExpressionPoint>& actual, const std::vector<ExpressionPoint>& expected,
                 const char* name) {
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].tick, expected[i].tick) << name << " point " << i;
        EXPECT_NEAR(actual[i].value, expected[i].value, 1e-9) << name << " point " << i;
        EXPECT_EQ(actual[i].shape, expected[i].shape) << name << " point " << i;
    }
}

// The name must be one that dynamicEventFor knows: "dolce" yields an empty optional, which must
// not be dereferenced.
E level(double tick, const char* name) { return *dynamicEventFor(name, tick); }

TEST(Dynamics, ExpressionFromEvents) {
    struct Case {
        const char* name;
        std::vector<E> events;
        std::vector<ExpressionPoint> curve;
    };
    // Before any mark the level is 0.67. A closed hairpin ends at the next mark's value if that
    // comes at most 3840 ticks later; at 3841 it moves by 0.12 instead, from 0.67 to 0.79. A spike
    // falls over 120 ticks unless another event cuts in first. Values stop at 0.05, so 0.08 less
    // 0.12 is clamped.
    const Case cases[] = {
        {"none", {}, {}},
        {"one p", {level(0, "p")}, {{0, 0.42, S}}},
        {"p, crescendo to f",
         {level(1920, "f"), E::wedge(1920, 0), E::wedge(960, 1), level(0, "p")},
         {{0, 0.42, S}, {960, 0.42, S}, {1920, 0.8, L}}},
        {"crescendo with no mark after",
         {E::wedge(0, 1), E::wedge(1920, 0), level(1920 + 3841, "pp")},
         {{0, 0.67, S}, {1920, 0.79, L}, {5761, 0.3, S}}},
        {"diminuendo to a mark a whole note later",
         {E::wedge(0, -1), E::wedge(960, 0), level(960 + 3840, "pp")},
         {{0, 0.67, S}, {960, 0.3, L}, {4800, 0.3, S}}},
        {"sfz at the start", {level(0, "sfz")}, {{0, 0.82, S}, {120, 0.67, L}}},
        {"fp", {level(480, "fp")}, {{0, 0.67, S}, {480, 0.8, S}, {600, 0.42, L}}},
        {"two marks at one tick", {level(0, "p"), level(0, "f")}, {{0, 0.8, S}}},
        {"sfz in two parts at one tick", {level(0, "sfz"), level(0, "sfz")}, {{0, 0.82, S}, {120, 0.67, L}}},
        {"a mark before a spike has fallen", {level(0, "sfz"), level(60, "p")}, {{0, 0.82, S}, {60, 0.42, S}}},
        {"fp, then a crescendo at once",
         {level(0, "fp"), E::wedge(60, 1), E::wedge(960, 0)},
         {{0, 0.8, S}, {60, 0.42, S}, {960, 0.54, L}}},
        {"ppp and fff keep their values", {level(0, "ppp"), level(960, "fff")}, {{0, 0.2, S}, {960, 1.0, S}}},
        {"an unended crescendo keeps its step", {level(0, "mp"), E::wedge(960, 1)}, {{0, 0.55, S}, {960, 0.55, S}}},
        {"a hairpin end with none open", {E::wedge(480, 0), level(960, "f")}, {{0, 0.67, S}, {960, 0.8, S}}},
        {"a mark right after a hairpin ramps",
         {E::wedge(0, 1), E::wedge(960, 0), level(960, "ff")},
         {{0, 0.67, S}, {960, 0.9, L}}},
        {"fractional ticks round", {level(479.5, "p")}, {{0, 0.67, S}, {480, 0.42, S}}},
        {"values clamp",
         {E::wedge(0, -1), E::wedge(10, 0), level(20, "ppp"), E::wedge(20, -1), E::wedge(30, 0), E::wedge(30, -1),
          E::wedge(40, 0)},
         {{0, 0.67, S}, {10, 0.2, L}, {20, 0.2, S}, {30, 0.08, S}, {40, 0.05, L}}},
    };
    for (const Case& c : cases) expectCurve(expressionFromEvents(c.events), c.curve, c.name);
}

// A hairpin without its own end closes at the next mark, so the crescendo at 480 ends at 960. The
// repeated mf merges, ppp and fff become pp and ff, and the spike and the unended last hairpin
// leave no mark.
TEST(Dynamics, MarksFromEvents) {
    std::vector<E> events{level(0, "ppp"),    E::wedge(480, 1),   level(960, "mf"),
                          level(960, "mf"),   E::wedge(1920, -1), E::wedge(2400, 0),
                          level(2400, "fff"), level(2880, "sfz"), E::wedge(3000, 1)};
    std::vector<DynamicMark> marks = dynamicsFromEvents(events);
    EXPECT_EQ(marks, (std::vector<DynamicMark>{
                         {0, "pp", std::nullopt},
                         {480, "cresc", 960},
                         {960, "mf", std::nullopt},
                         {1920, "dim", 2400},
                         {2400, "ff", std::nullopt},
                     }));
    // A value between two marks takes the nearer one.
    EXPECT_EQ(dynamicsFromEvents({E::level(0, 0.47)})[0].mark, "p");
    // 0.6 is 0.05 from mp at 0.55, just as 0.47 is 0.05 from p at 0.42 but 0.08 from mp.
    EXPECT_EQ(dynamicsFromEvents({E::level(0, 0.6)})[0].mark, "mp");
}

TEST(Dynamics, CurveFromMarks) {
    std::vector<DynamicMark> marks{{0, "p", std::nullopt}, {960, "cresc", 1920}, {1920, "f", std::nullopt}};
    expectCurve(expressionFromDynamics(marks), {{0, 0.42, S}, {960, 0.42, S}, {1920, 0.8, L}}, "from marks");
    EXPECT_FALSE(dynamicEventFor("dolce", 0).has_value());
    EXPECT_EQ(dynamicEventFor("rfz", 5)->kind, DynamicEventKind::Spike);
}

}  // namespace
}  // namespace plivora

namespace plivora {
namespace {

TEST(Dynamics, ManyEventsAtOneTickStayLinear) {
    // Hostile files write thousands of dynamics on one spot.
    std::vector<DynamicEvent> events;
    // Puts 300,000 events on tick 0; work that grew with the square of that would make the test
    // crawl.
    for (int i = 0; i < 100000; ++i) {
        events.push_back(DynamicEvent::level(0, i % 2 ? 0.42 : 0.8));
        events.push_back(DynamicEvent::wedge(0, 1));
        events.push_back(DynamicEvent::wedge(0, 0));
    }
    events.push_back(DynamicEvent::level(960, 0.3));
    std::vector<ExpressionPoint> curve = expressionFromEvents(events);
    EXPECT_EQ(curve.back(), (ExpressionPoint{960, 0.3, CurveShape::Linear}));  // a crescendo is open
    std::vector<DynamicMark> marks = dynamicsFromEvents(events);
    // The levels alternate between 0.8 and 0.42, so f and p remain once each and the repeats fall
    // away.
    EXPECT_EQ(
        std::count_if(marks.begin(), marks.end(), [](const DynamicMark& m) { return !m.isHairpin() && m.tick == 0; }),
        2);
}

}  // namespace
}  // namespace plivora
