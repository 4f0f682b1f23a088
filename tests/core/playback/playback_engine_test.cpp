#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "playback/heard_time.h"
#include "playback/playback_engine.h"
#include "playback/system_clock_output.h"
#include "playback_support.h"

namespace plivora {
namespace {

using testing::FakeOutput;
using testing::FakeTimer;

Press press(double start, double end, std::vector<int> pitches = {60}) {
    Press p;
    p.button = "R-k 60";
    p.pitches = std::move(pitches);
    p.start = start;
    p.end = end;
    return p;
}

// Runs the transport for `seconds`, a timer tick every 25 ms of the clock.
std::vector<float> run(FakeOutput& output, FakeTimer& timer, double seconds) {
    std::vector<float> all;
    for (double t = 0; t < seconds - 1e-9; t += kTimerPeriod) {
        std::vector<float> part = output.advance(kTimerPeriod);
        all.insert(all.end(), part.begin(), part.end());
        timer.fire();
    }
    return all;
}

struct Transport {
    explicit Transport(bool compress = true) : output(compress), engine(output, timer) {}
    FakeOutput output;
    FakeTimer timer;
    PlaybackEngine engine;
};

TEST(PlaybackEngine, ExpressionGainFollowsTheCurveSquared) {
    struct Case {
        const char* name;
        std::vector<CurvePoint> curve;
        double at;
        double gain;
        double tolerance;
    };
    // The linear case lags behind the curve by the smoothing (0.03 s) and the
    // timer period: about 0.05 s of a slope of 0.4/s.
    const Case cases[] = {
        {"empty curve", {}, 1.0, 0.67 * 0.67, 0.001},
        {"one point of 1", {{0, 1.0, CurveShape::Step}}, 1.0, 1.0, 0.001},
        {"linear towards 1.0 at 2 s, halfway",
         {{0, 0.2, CurveShape::Step}, {2, 1.0, CurveShape::Linear}},
         1.0,
         0.36,
         0.03},
        {"step until 2 s", {{0, 0.2, CurveShape::Step}, {2, 1.0, CurveShape::Step}}, 1.9, 0.04, 0.001},
    };
    for (const Case& c : cases) {
        Transport t;
        t.engine.load({press(0, 3)}, c.curve, 3);
        t.engine.play();
        ASSERT_TRUE(t.engine.isPlaying()) << c.name;
        EXPECT_DOUBLE_EQ(t.timer.period_, 0.025);
        run(t.output, t.timer, kStartDelay + c.at);
        EXPECT_NEAR(t.output.mixer().expressionGain(), c.gain, c.tolerance) << c.name;
    }
}

TEST(PlaybackEngine, ThreeReedsSoundThreeVoicesAtOneOverRootThree) {
    Transport t;
    Press p = press(0, 1, {60, 64});
    p.reeds = {{-12, {}}, {0, {}}, {12, {}}};
    t.engine.load({p}, {}, 1);
    t.engine.play();
    EXPECT_EQ(t.engine.voiceCount(), 6u);
    run(t.output, t.timer, 0.5);
    EXPECT_EQ(t.output.mixer().activeVoices(), 6u);
}

TEST(PlaybackEngine, SeekingIntoAPressRestartsIt) {
    struct Case {
        double seek;
        std::size_t voices;
    };
    for (Case c : {Case{2.0, 1u}, Case{4.5, 0u}}) {
        Transport t;
        t.engine.load({press(0.5, 4), press(4.8, 5)}, {}, 6);
        t.engine.seek(c.seek);
        EXPECT_DOUBLE_EQ(t.engine.position(), c.seek);
        t.engine.play();
        // The long press starts again at once when it still sounds at the position.
        EXPECT_EQ(t.engine.voiceCount(), c.voices) << c.seek;
        std::vector<float> sound = run(t.output, t.timer, 0.2);
        double heard = testing::rms(sound, std::size_t(0.06 * 48000), sound.size());
        if (c.voices)
            EXPECT_GT(heard, 0.01);
        else
            EXPECT_EQ(heard, 0.0);
    }
}

TEST(PlaybackEngine, SeekWhilePlayingGoesOnFromThere) {
    Transport t;
    t.engine.load({press(0, 10)}, {}, 10);
    t.engine.play();
    run(t.output, t.timer, 1.0);
    t.engine.seek(5);
    EXPECT_TRUE(t.engine.isPlaying());
    run(t.output, t.timer, 0.55);
    EXPECT_NEAR(t.engine.position(), 5.5, 0.03);
    t.engine.seek(99);
    EXPECT_TRUE(t.engine.isPlaying());
    EXPECT_LE(t.engine.position(), 10.0);
}

TEST(PlaybackEngine, StopsAfterTheEndAndPlaysAgainFromZero) {
    Transport t;
    int ended = 0;
    t.engine.onEnded = [&] { ++ended; };
    t.engine.load({press(0, 0.5)}, {}, 1.0);
    t.engine.play();
    double stoppedAt = -1;
    for (int i = 0; i < 80 && t.engine.isPlaying(); ++i) {
        run(t.output, t.timer, kTimerPeriod);
        if (!t.engine.isPlaying()) stoppedAt = t.output.currentTime();
    }
    EXPECT_EQ(ended, 1);
    // Raw position 1.2 s is reached at clock 0.05 + 1.2; the tick after it stops.
    EXPECT_NEAR(stoppedAt, kStartDelay + 1.0 + kEndGrace, kTimerPeriod + 1e-9);
    EXPECT_DOUBLE_EQ(t.engine.position(), 1.0);
    EXPECT_FALSE(t.timer.running());
    t.engine.play();
    EXPECT_TRUE(t.engine.isPlaying());
    EXPECT_DOUBLE_EQ(t.engine.position(), 0.0);
    EXPECT_EQ(t.engine.voiceCount(), 1u);  // the first press again
}

TEST(PlaybackEngine, PauseKeepsThePositionAndLoadStops) {
    Transport t;
    t.engine.load({press(0, 3)}, {}, 3);
    t.engine.play();
    run(t.output, t.timer, 1.05);
    t.engine.pause();
    EXPECT_FALSE(t.engine.isPlaying());
    EXPECT_NEAR(t.engine.position(), 1.0, 1e-9);
    run(t.output, t.timer, 0.1);
    EXPECT_EQ(t.output.mixer().activeVoices(), 0u);  // stopped with its 20 ms fade
    // What the editor does after an edit: reload, seek back, play on.
    t.engine.play();
    run(t.output, t.timer, 0.5);
    double before = t.engine.position();
    t.engine.load({press(0, 4)}, {}, 4);
    EXPECT_FALSE(t.engine.isPlaying());
    EXPECT_DOUBLE_EQ(t.engine.position(), 0.0);
    t.engine.seek(std::min(before, 4.0));
    std::size_t fading = t.engine.voiceCount();  // stopped, their ends not yet reported
    t.engine.play();
    EXPECT_NEAR(t.engine.position(), before, 1e-9);
    EXPECT_EQ(t.engine.voiceCount(), fading + 1);  // the new press, from the old position
    run(t.output, t.timer, 0.1);
    EXPECT_EQ(t.engine.voiceCount(), 1u);
}

TEST(PlaybackEngine, WakesASuspendedOutput) {
    struct Case {
        AudioOutput::State state;
        bool resumes;
        bool expected;
    };
    for (Case c :
         {Case{AudioOutput::State::Running, false, true}, Case{AudioOutput::State::Closed, false, false},
          Case{AudioOutput::State::Suspended, true, true}, Case{AudioOutput::State::Suspended, false, false}}) {
        Transport t;
        t.output.state_ = c.state;
        std::optional<bool> answer;
        t.engine.wake([&](bool running) { answer = running; });
        if (c.resumes) t.output.finishResume();
        t.timer.fireDelayed();  // the wait has passed
        EXPECT_EQ(answer, c.expected);
    }
    // Play goes on even when the output does not wake.
    Transport t;
    t.output.state_ = AudioOutput::State::Suspended;
    bool started = false;
    t.engine.load({press(0, 1)}, {}, 1);
    t.engine.play([&] { started = true; });
    EXPECT_FALSE(t.engine.isPlaying());
    t.engine.play();  // a second play while starting does nothing
    t.timer.fireDelayed();
    EXPECT_TRUE(started);
    EXPECT_TRUE(t.engine.isPlaying());
}

TEST(HeardTime, LatencyTimestampsAndSmoothing) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        ClockReading reading;
        double last;
        double heard;
    };
    const Case cases[] = {
        {"output latency", {2.0, 0.1, 0.02, std::nullopt, 0}, 0, 1.9},
        {"base latency when the output's is unknown", {2.0, nan, 0.02, std::nullopt, 0}, 0, 1.98},
        {"no latency known", {2.0, nan, nan, std::nullopt, 0}, 0, 2.0},
        {"latency capped at 0.5 s", {2.0, 3.0, 0, std::nullopt, 0}, 0, 1.5},
        {"a timestamp estimates the time playing", {2.0, 0.1, 0, AudioTimestamp{1.7, 50}, 50.2}, 0, 1.9},
        {"a timestamp later than the clock is ignored", {2.0, 0.1, 0, AudioTimestamp{1.9, 50}, 50.5}, 0, 1.9},
        {"a timestamp over 1 s old is ignored", {2.0, 0.1, 0, AudioTimestamp{0.5, 50}, 50.1}, 0, 1.9},
        {"a small step back keeps the last heard time", {2.0, 0.1, 0, std::nullopt, 0}, 1.94, 1.94},
        {"a large step back is taken", {2.0, 0.1, 0, std::nullopt, 0}, 1.96, 1.9},
    };
    for (const Case& c : cases) EXPECT_NEAR(heardTime(c.reading, c.last), c.heard, 1e-12) << c.name;
}

TEST(PlaybackEngine, PositionIsTheHeardPosition) {
    Transport t;
    t.output.latency_ = 0.1;
    t.engine.load({press(0, 5)}, {}, 5);
    t.engine.play();
    EXPECT_DOUBLE_EQ(t.engine.position(), 0.0);  // still before the anchor
    run(t.output, t.timer, 1.05);
    EXPECT_NEAR(t.engine.position(), 0.9, 1e-9);
    t.output.latency_ = 0.13;  // a jitter of 30 ms backwards is smoothed away
    EXPECT_NEAR(t.engine.position(), 0.9, 1e-9);
}

// The mixer renders on the output's own thread while the control thread
// plays, seeks, pauses and reads the position, as in the editor: the
// commands cross through the mixer's queues, and the sound thread's answers
// come back. Run under ThreadSanitizer, this is the test of those crossings.
TEST(PlaybackEngine, TheControlThreadAndTheSoundThreadShareTheMixer) {
    SystemClockOutput output;
    FakeTimer timer;
    PlaybackEngine engine(output, timer);
    std::vector<Press> presses;
    for (int i = 0; i < 40; ++i) presses.push_back(press(0.1 * i, 0.1 * i + 0.3, {60 + i % 12, 67 + i % 5}));
    engine.load(presses, {{0, 0.8, CurveShape::Step}}, 4.0);
    auto spend = [&](std::chrono::milliseconds wall) {
        const auto until = std::chrono::steady_clock::now() + wall;
        while (std::chrono::steady_clock::now() < until) {
            timer.fire();
            timer.fireDelayed();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    engine.play();
    for (int round = 0; round < 20; ++round) {
        spend(std::chrono::milliseconds(15));
        if (round % 3 == 0) engine.seek(0.15 * round);
        if (round % 5 == 4) engine.pause();
        if (round % 5 == 0 && !engine.isPlaying()) engine.play();
        EXPECT_GE(engine.position(), 0.0);
        EXPECT_LE(engine.position(), 4.0);
    }
    // From a known place, the position follows the sound thread's clock.
    engine.pause();
    engine.seek(1.0);
    engine.play();
    spend(std::chrono::milliseconds(400));
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_GT(engine.position(), 1.1);
    EXPECT_LT(engine.position(), 3.0);
    engine.pause();
}

}  // namespace
}  // namespace plivora
