/*
 * Renders short timelines to samples and measures them: how long they sound, how loud they are and
 * at what pitch. Most tests build a timeline, from a one-note document or from presses directly,
 * and collect what renderTimeline hands to its callback. The others drive a PlaybackEngine with a
 * fake output and timer, where the test itself moves time forward. Recordings may be given, left
 * out or fail to load, and sound is expected in each case.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "base/error.h"
#include "playback/offline_render.h"
#include "playback/playback_engine.h"
#include "playback_support.h"

namespace plivora {
namespace {

// renderMid passes no rate to renderTimeline, so the times measured here hold as long as its
// default is this one.
constexpr int kRate = 48000;

// The middle of the stereo picture: the mean of the two channels.
std::vector<float> renderMid(const PlaybackTimeline& timeline, std::shared_ptr<const Sampler> sampler) {
    // Frames arrive in blocks, left and right interleaved, and are appended in order; frame i lies
    // at 2i and 2i + 1.
    std::vector<float> mid;
    renderTimeline(timeline, std::move(sampler), [&](const float* stereo, int frames) {
        for (int i = 0; i < frames; ++i) mid.push_back(0.5f * (stereo[2 * i] + stereo[2 * i + 1]));
    });
    return mid;
}

PlaybackTimeline onePress(std::vector<Articulation> articulations) {
    PlayerDocument doc;
    doc.instrument = builtInInstrument(kPianoAccordion);
    doc.score.tempo = {{0, 60}};  // a quarter is a second
    PlayerEvent e;
    e.id = 1;
    e.tick = 0;
    // At 960 ticks per quarter and 60 quarters a minute, the press lasts exactly one second.
    e.dur = 960;
    e.button = "R-k 72";
    e.pitches = {72};
    e.articulations = std::move(articulations);
    doc.score.events = {e};
    doc.manifest.lengthTicks = 960;
    return buildTimeline(doc);
}

// Seconds from the start until the last audible frame.
double soundsFor(const std::vector<float>& x) {
    // Searching from the back, rend() - last is the index of the last audible frame plus one. If
    // that is frame 53759, the result is 53760 / 48000 = 1.12 s; silence gives 0.
    auto last = std::find_if(x.rbegin(), x.rend(), [](float v) { return std::abs(v) > 1e-4f; });
    return double(x.rend() - last) / kRate;
}

TEST(OfflineRender, RefusesAPieceTooLongForAFileBeforeRenderingAnything) {
    // A damaged file: one press after years of silence, or at a tempo near zero.
    PlaybackTimeline late = onePress({});
    // The press itself is still one second long; what is too long is the silence before it, which
    // counts towards the duration.
    late.presses[0].start = 10 * kMaxRenderSeconds;
    late.duration = late.presses[0].end = late.presses[0].start + 1;
    PlaybackTimeline endless = onePress({});
    endless.duration = std::numeric_limits<double>::infinity();
    for (const PlaybackTimeline& timeline : {late, endless}) {
        try {
            // The callback throws a code of its own, so a single rendered block would show up as
            // "rendered" instead of "too-long".
            renderTimeline(timeline, nullptr, [](const float*, int) { throw Error("rendered", ""); });
            ADD_FAILURE() << "nothing thrown";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), "too-long");
        }
    }
    // The longest piece allowed starts rendering: stop it at its first frames.
    PlaybackTimeline longest = onePress({});
    // The limit is inclusive: a duration of exactly kMaxRenderSeconds is let through to the
    // callback.
    longest.duration = kMaxRenderSeconds;
    try {
        renderTimeline(longest, nullptr, [](const float*, int) { throw Error("stop", ""); });
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), "stop");
    }
}

TEST(OfflineRender, StaccatoSoundsHalfAsLong) {
    auto sampler = testing::realSampler();
    // Each is its press and then the release of 0.12 s.
    EXPECT_NEAR(soundsFor(renderMid(onePress({}), sampler)), 1.0 + 0.12, 0.001);
    // The one-second press is cut to 0.5 s, while the release after it keeps its full 0.12 s.
    EXPECT_NEAR(soundsFor(renderMid(onePress({Articulation::Staccato}), sampler)), 0.5 + 0.12, 0.001);
}

// The room is off unless asked for; with it, a note rings on quietly after
// its release and dies away, and the two sides differ.
TEST(OfflineRender, ASmallRoomRingsOnQuietly) {
    auto sampler = testing::realSampler();
    std::vector<float> dry = renderMid(onePress({}), sampler);
    std::vector<float> left, right;
    renderTimeline(
        onePress({}), sampler,
        [&](const float* stereo, int frames) {
            for (int i = 0; i < frames; ++i) left.push_back(stereo[2 * i]), right.push_back(stereo[2 * i + 1]);
        },
        kRate, true);
    EXPECT_NEAR(soundsFor(dry), 1.12, 0.001);
    EXPECT_GT(soundsFor(left), 1.3);
    EXPECT_LT(soundsFor(left), 1.12 + kRoomTail);
    // The note is measured from 0.2 to 0.8 s, clear of its start and end. The tail window, 1.15 to
    // 1.25 s, opens after the dry sound has stopped at 1.12 s, so it holds the room alone. Its
    // level must lie 20 to 70 dB lower, between a tenth and about a three-thousandth of the
    // note's.
    double note = testing::rms(left, kRate / 5, 4 * kRate / 5);
    double tail = testing::rms(left, std::size_t(1.15 * kRate), std::size_t(1.25 * kRate));
    EXPECT_LT(20 * std::log10(tail / note), -20);
    EXPECT_GT(20 * std::log10(tail / note), -70);
    EXPECT_NE(left, right);
}

TEST(OfflineRender, AnAccentIsOnePointFourTimesLouder) {
    // Measured before the compressor, which evens levels out by design.
    auto level = [](const PlaybackTimeline& timeline) {
        testing::FakeOutput output(false);
        testing::FakeTimer timer;
        PlaybackEngine engine(output, timer);
        engine.setSampler(testing::realSampler());
        engine.load(timeline);
        engine.play();
        std::vector<float> x;
        // Nothing runs by itself here: each turn takes one timer period of sound from the output
        // and then fires the timer, so that the engine can carry on.
        for (int i = 0; i < 32; ++i) {
            auto part = output.advance(kTimerPeriod);
            x.insert(x.end(), part.begin(), part.end());
            timer.fire();
        }
        return testing::rms(x, kRate / 5, 3 * kRate / 4);
    };
    // Both runs use the same pitch, sampler and window, so all else cancels out in the ratio and
    // the accent's gain is left.
    EXPECT_NEAR(level(onePress({Articulation::Accent})) / level(onePress({})), 1.4, 1e-3);
}

TEST(OfflineRender, OddPitchesAndEightReedsPlayWithoutClipping) {
    PlaybackTimeline timeline;
    Press wild;
    // The pitches reach past both ends of the MIDI range, 0 to 127, and the reeds below shift them
    // further, by -24 to 18.
    wild.pitches = {-30, 0, 127, 160};
    wild.end = 1;
    Press loud;
    // Twelve pitches on eight reeds make 96 voices at once, with the accent's gain on top.
    loud.pitches = {36, 40, 43, 48, 52, 55, 60, 64, 67, 72, 76, 79};
    loud.gain = 1.4;
    loud.start = 1;
    loud.end = 2;
    for (int k = 0; k < 8; ++k) {
        wild.reeds.push_back({-24 + 6 * k, k % 2 ? std::optional<double>(3.0 * k) : std::nullopt});
        loud.reeds.push_back({-12 + 12 * (k % 3), 2.0 * k});
    }
    timeline.presses = {wild, loud};
    timeline.duration = 2;
    // A null sampler is a valid choice: the same presses must then sound through synthesised
    // voices.
    for (bool sampled : {true, false}) {
        std::vector<float> x = renderMid(timeline, sampled ? testing::realSampler() : nullptr);
        // The first window, 0.2 to 0.9 s, lies within the wild press and the second, 1.2 to 1.9 s,
        // within the loud one, so neither can hide a silent other.
        EXPECT_GT(testing::rms(x, kRate / 5, kRate * 9 / 10), 0.01) << sampled;
        EXPECT_GT(testing::rms(x, kRate * 6 / 5, kRate * 19 / 10), 0.05) << sampled;
        EXPECT_LT(testing::peak(x), 1.0f) << sampled;
        for (float v : x) ASSERT_TRUE(std::isfinite(v));
        // It ends: the last voice's release is over by the end grace.
        EXPECT_NEAR(double(x.size()) / kRate, 2 + kEndGrace, 0.03) << sampled;
    }
}

TEST(OfflineRender, WithoutRecordingsEveryVoiceIsSynthesised) {
    testing::FakeOutput output;
    testing::FakeTimer timer;
    PlaybackEngine engine(output, timer);
    engine.loadSamples(accordionZones(), testing::assetFetch("/nonexistent/"));
    // Loading runs in the background, so the error is polled for: up to 500 waits of 10 ms, about
    // five seconds, ending as soon as it appears.
    for (int i = 0; i < 500 && engine.samplerError().empty(); ++i) {
        engine.hasSampler();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(engine.hasSampler());
    EXPECT_NE(engine.samplerError().find("sample /nonexistent/accordion-"), std::string::npos);
    Press p;
    p.pitches = {69};
    p.end = 1;
    engine.load({p}, {}, 1);
    engine.play();
    // Half a second is taken from a press of one second, so the key is still down throughout.
    std::vector<float> x = output.advance(0.5);
    EXPECT_GT(testing::rms(x, kRate / 10, kRate / 2), 0.01);
    // The synthesised voice: two sawtooths at 440 Hz, ±6 cents.
    std::vector<float> held(x.begin() + kRate / 10, x.end());
    // Either sawtooth may come out strongest. 6 cents above 440 Hz is about 441.5 Hz, and the
    // tolerance of 7 admits both with a cent to spare.
    EXPECT_NEAR(testing::cents(testing::strongestFrequency(held, kRate, 440, 30), 440), 0, 7);
}

TEST(OfflineRender, LoadsTheRecordingsInTheBackground) {
    testing::FakeOutput output;
    testing::FakeTimer timer;
    PlaybackEngine engine(output, timer);
    engine.loadSamples(accordionZones(), testing::assetFetch());
    // The wait ends once the sampler is there; if loading fails, it runs its full length and the
    // check below reports it.
    for (int i = 0; i < 500 && !engine.hasSampler(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(engine.hasSampler());
    EXPECT_TRUE(engine.samplerError().empty());
}

}  // namespace
}  // namespace plivora
