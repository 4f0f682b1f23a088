/*
 * Builds playback timelines from small player documents and checks what can be read from them.
 * buildTimeline turns ticks into seconds and resolves articulations, registers and finger display
 * into presses; timelineModeAt, curveValueAt and buttonStatesAt then answer for one moment. A
 * timeline is a separate value, so a changed document needs a new build. The documents run at 120
 * bpm, where 960 ticks last 0.5 s.
 */
#include <gtest/gtest.h>

#include "playback/button_states.h"
#include "playback/timeline.h"

namespace plivora {
namespace {

PlayerEvent event(int id, Hand hand, Tick tick, Tick dur, std::string button, std::vector<int> pitches) {
    PlayerEvent e;
    e.id = id;
    e.hand = hand;
    e.tick = tick;
    e.dur = dur;
    e.button = std::move(button);
    e.pitches = std::move(pitches);
    return e;
}

PlayerDocument document(std::vector<PlayerEvent> events) {
    PlayerDocument doc;
    doc.instrument = builtInInstrument(kPianoAccordion);
    doc.score.tempo = {{0, 120}};
    doc.score.events = std::move(events);
    return doc;
}

// The first button of the role in the left hand's first mode.
std::string leftButton(const Instrument& instrument, Role role) {
    for (const ModeEntry& entry : instrument.leftHand.modes().front().map)
        if (entry.sound.role == role) return entry.buttonId;
    // No entry of the mode has the role.
    return {};
}

TEST(Timeline, ArticulationsAndTimes) {
    struct Case {
        const char* name;
        Tick dur;
        std::vector<Articulation> articulations;
        double end;
        std::optional<double> gain;
    };
    // Staccato halves the press: 960 ticks become 480, or 0.25 s. Half of 1 tick would round down
    // to nothing, so one tick is kept, which is 1/1920 s. Without an accent the gain stays empty
    // instead of being 1.
    const Case cases[] = {
        {"plain quarter", 960, {}, 0.5, std::nullopt},
        {"staccato quarter sounds 480 ticks", 960, {Articulation::Staccato}, 0.25, std::nullopt},
        {"staccato of 1 tick keeps 1 tick", 1, {Articulation::Staccato}, 1.0 / 1920, std::nullopt},
        {"accent is 1.4 times louder", 960, {Articulation::Accent}, 0.5, 1.4},
    };
    for (const Case& c : cases) {
        PlayerEvent e = event(1, Hand::R, 0, c.dur, "R-k 60", {60});
        e.articulations = c.articulations;
        PlaybackTimeline t = buildTimeline(document({e}));
        ASSERT_EQ(t.presses.size(), 1u) << c.name;
        EXPECT_NEAR(t.presses[0].end, c.end, 1e-12) << c.name;
        EXPECT_EQ(t.presses[0].gain, c.gain) << c.name;
    }
}

TEST(Timeline, RegistersCurveModesAndDuration) {
    PlayerDocument doc =
        document({event(1, Hand::R, 0, 960, "R-k 60", {60}), event(2, Hand::R, 1920, 960, "R-k 62", {62})});
    // The second press, at tick 1920, comes after both changes, so the unknown id at 1900 decides
    // its reeds and harmonium does not linger.
    doc.score.registers.right = {{960, "harmonium"}, {1900, "no-such-register"}};
    doc.score.expression = {{0, 0.2, CurveShape::Step}, {1920, 1.0, CurveShape::Linear}};
    doc.score.leftMode = {{960, "free"}};
    doc.manifest.lengthTicks = 7680;
    PlaybackTimeline t = buildTimeline(doc);
    // Before the first change, and after an unknown id: the set's first register.
    EXPECT_EQ(t.presses[0].reeds, (std::vector<Reed>{{0, {}}}));
    EXPECT_EQ(t.presses[1].reeds, (std::vector<Reed>{{0, {}}}));
    // With the unknown entry gone, the change at 960 still holds at 1920 and gives the press its
    // three reeds.
    doc.score.registers.right = {{960, "harmonium"}};
    t = buildTimeline(doc);
    EXPECT_EQ(t.presses[1].reeds, (std::vector<Reed>{{-12, {}}, {0, {}}, {12, {}}}));
    EXPECT_DOUBLE_EQ(t.duration, 4.0);  // the manifest's length is longer than the last press
    EXPECT_DOUBLE_EQ(t.maxPress, 0.5);
    EXPECT_EQ(t.curve[1], (CurvePoint{1.0, 1.0, CurveShape::Linear}));
    // The mode change at tick 960 falls at 0.5 s and counts from that very moment; earlier, the
    // caller's default is returned.
    EXPECT_EQ(timelineModeAt(t, 0.4, "ready"), "ready");
    EXPECT_EQ(timelineModeAt(t, 0.5, "ready"), "free");
}

TEST(Timeline, LeftFingerHiddenWhenCustomary) {
    PlayerDocument doc = document({});
    std::string bass = leftButton(*doc.instrument, Role::Bass);
    std::string major = leftButton(*doc.instrument, Role::Major);
    // Replaces the document's events with a single left-hand press and builds again, so the calls
    // do not affect one another.
    auto withFinger = [&](const std::string& button, std::optional<int> finger) {
        PlayerEvent e = event(1, Hand::L, 0, 960, button, {48});
        e.finger = finger;
        doc.score.events = {e};
        return buildTimeline(doc).presses[0].fingerHidden;
    };
    EXPECT_TRUE(withFinger(bass, 3));
    EXPECT_FALSE(withFinger(bass, 2));
    EXPECT_TRUE(withFinger(major, 2));
    EXPECT_TRUE(withFinger(major, std::nullopt));
    // The event has no finger, which on the left hand counted as hidden; on the right it does not.
    PlayerEvent right = event(1, Hand::R, 0, 960, "R-k 60", {60});
    doc.score.events = {right};
    EXPECT_FALSE(buildTimeline(doc).presses[0].fingerHidden);
}

TEST(Timeline, ExpressionCurveValues) {
    std::vector<CurvePoint> linear{{0, 0.2, CurveShape::Step}, {2, 1.0, CurveShape::Linear}};
    std::vector<CurvePoint> step{{0, 0.2, CurveShape::Step}, {2, 1.0, CurveShape::Step}};
    EXPECT_DOUBLE_EQ(curveValueAt({}, 1, 0.67), 0.67);
    EXPECT_DOUBLE_EQ(curveValueAt({{0, 1, CurveShape::Step}}, 5, 0.67), 1);
    // A point's shape describes the way to it from the point before: halfway from 0.2 to 1.0 the
    // linear curve is at 0.6, although the first point is a step.
    EXPECT_DOUBLE_EQ(curveValueAt(linear, 1, 0.67), 0.6);
    EXPECT_DOUBLE_EQ(curveValueAt(step, 1.999, 0.67), 0.2);
    EXPECT_DOUBLE_EQ(curveValueAt(step, 2, 0.67), 1.0);
    EXPECT_DOUBLE_EQ(curveValueAt({{1, 0.3, CurveShape::Step}}, 0, 0.67), 0.3);  // before the first point
}

TEST(ButtonStates, ActiveAndUpcoming) {
    PlaybackTimeline t = buildTimeline(document({
        event(1, Hand::R, 0, 1920, "R-k 60", {60}),    // 0-1 s
        event(2, Hand::R, 2400, 960, "R-k 64", {64}),  // first pressed 0.25 s after 1.0
        event(3, Hand::R, 2880, 960, "R-k 60", {60}),  // pressed again 1.5 s: still active at 1.0
        event(4, Hand::L, 5000, 960, "L-x", {48}),     // beyond the window
    }));
    t.presses[0].end = 1.25;  // held past the time asked
    t.presses[0].finger = 2;
    // maxPress is the length of the longest press, so it has to grow with the end moved above.
    t.maxPress = 1.25;
    HandButtonStates s = buttonStatesAt(t, 1.0);
    EXPECT_EQ(s.right["R-k 60"], (ButtonState{true, 2, false, std::nullopt}));
    ASSERT_TRUE(s.right.count("R-k 64"));
    // The value grows as the press nears: it starts at tick 2400, or 1.25 s, so 0.25 s remain and
    // 1 - 0.25 gives 0.75.
    EXPECT_DOUBLE_EQ(*s.right["R-k 64"].upcoming, 0.75);
    EXPECT_FALSE(s.right["R-k 64"].active);
    EXPECT_TRUE(s.left.empty());
    // After a press ended it is gone; the next press of the same button is upcoming.
    s = buttonStatesAt(t, 1.3);
    EXPECT_DOUBLE_EQ(*s.right["R-k 60"].upcoming, 0.8);
}

}  // namespace
}  // namespace plivora
