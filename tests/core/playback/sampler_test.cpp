/*
 * Renders recorded and synthesised voices and measures the resulting samples: pitch, level,
 * beating, speed of attack, loop seams and envelope lengths. Musical cases go through a whole
 * timeline and keep the left channel, while envelope and loop cases drive a single voice directly,
 * so that nothing else shapes the result. The last cases use a mixer with a voice set, where a
 * voice's end is reported only after rendering and a call to dispatchEnded(). The recordings come
 * from one sampler shared by the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "base/error.h"
#include "playback/offline_render.h"
#include "playback/sampler.h"
#include "playback/voice.h"
#include "playback_support.h"

namespace plivora {
namespace {

using testing::realSampler;
// Frames per second for the voices and mixers here, and the rate by which the measurements turn
// frames into seconds.
constexpr int kRate = 48000;

// One voice alone, without expression or compressor.
std::vector<float> renderVoice(const VoiceSetup& spec, double seconds, double stopAt = -1) {
    // The stop is given before any rendering, as a frame position with lengths of 960 and 1440
    // frames, so it can fall inside a block. A negative stopAt leaves the voice to end by itself.
    VoiceState voice(spec);
    if (stopAt >= 0) voice.stop(std::llround(stopAt * kRate), std::llround(0.02 * kRate), std::llround(0.03 * kRate));
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    // Goes on in blocks of 256 frames, each told its absolute position; the last one is shortened
    // to fit the buffer.
    for (std::size_t at = 0; at < out.size(); at += 256)
        voice.render(out.data() + at, static_cast<Frame>(at),
                     static_cast<int>(std::min<std::size_t>(256, out.size() - at)));
    return out;
}

TEST(Sampler, ZonesAndRates) {
    auto zones = accordionZones();
    struct Case {
        int pitch;
        int root;
        double rate;
    };
    // Pitches between two roots take the higher one: 61 uses root 66, five semitones down, at a
    // rate of 2^(-5/12) = 0.749. Beyond the ends the outermost zone is stretched, so 109 uses root
    // 96 and -12 uses root 54.
    for (Case c : {Case{60, 60, 1}, Case{61, 66, std::exp2(-5 / 12.0)}, Case{109, 96, std::exp2(13 / 12.0)},
                   Case{-12, 54, std::exp2(-66 / 12.0)}, Case{108, 96, std::exp2(12 / 12.0)},
                   Case{85, 90, std::exp2(-5 / 12.0)}, Case{54, 54, 1}, Case{55, 60, std::exp2(-5 / 12.0)}}) {
        const SampleZone& z = zoneFor(zones, c.pitch);
        EXPECT_EQ(z.root, c.root) << c.pitch;
        // the zone's tune brings its recording to the root's pitch
        EXPECT_NEAR(playbackRate(z, c.pitch, 0), c.rate * std::exp2(z.tune / 1200), 1e-12) << c.pitch;
    }
    EXPECT_NEAR(playbackRate(zones[1], 60, 100), std::exp2((100 + zones[1].tune) / 1200), 1e-12);  // detune in cents
}

TEST(Sampler, EveryZoneSoundsAtItsPitch) {
    struct Case {
        const char* name;
        int pitch;
        int reedOffset;  // through a press with one reed of this offset
    };
    const Case cases[] = {
        {"60, second zone at its root", 60, 0}, {"61, third zone transposed down", 61, 0},
        {"66, third zone at its root", 66, 0},  {"84, sixth zone", 84, 0},
        {"109, last zone far up", 109, 0},      {"36, first zone far down", 36, 0},
        {"73 with a 16' reed", 73, -12},        {"73 with an 8' reed", 73, 0},
        {"73 with a 4' reed", 73, 12},
    };
    auto sampler = realSampler();
    for (const Case& c : cases) {
        // The reed's offset adds to the written pitch: 73 with -12 sounds as 61, which is 277.2
        // Hz.
        int sounding = c.pitch + c.reedOffset;
        double expected = 440 * std::exp2((sounding - 69) / 12.0);
        PlaybackTimeline timeline;
        Press press;
        press.pitches = {c.pitch};
        press.reeds = {{c.reedOffset, {}}};
        press.end = timeline.duration = 4;
        timeline.presses = {press};
        std::vector<float> left;
        renderTimeline(timeline, sampler, [&](const float* stereo, int frames) {
            for (int i = 0; i < frames; ++i) left.push_back(stereo[2 * i]);
        });
        // Keeps 0.5 s to 3.5 s of the 4 s press, so that neither attack nor release blurs the
        // frequency.
        std::vector<float> held(left.begin() + kRate / 2, left.begin() + 7 * kRate / 2);
        double measured = testing::strongestFrequency(held, kRate, 440 * std::exp2((sounding - 69) / 12.0));
        EXPECT_NEAR(testing::cents(measured, expected), 0, 3) << c.name;
    }
}

// The level of one channel in dB over windows of whole periods of the pitch,
// at least 20 ms long, taken every `step` frames.
struct Levels {
    // Entry k belongs to the window that starts k * step frames after the start of the measured
    // range.
    std::vector<double> db;
    std::size_t step = 0;
};
// With `fundamentalOnly` the level is that of the fundamental alone (Goertzel).
Levels levelsDb(const std::vector<float>& x, std::size_t from, std::size_t to, int pitch,
                bool fundamentalOnly = false) {
    double frequency = 440 * std::exp2((pitch - 69) / 12.0), period = kRate / frequency;
    // Whole periods keep the level from rippling with the phase at which a window starts. For A4 a
    // period is 109.09 frames; 960 frames hold 8.8 of them, so nine are taken, which gives w = 982
    // and a step of 245.
    const auto w = static_cast<std::size_t>(std::lround(std::ceil(0.02 * kRate / period) * period));
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / kRate);
    Levels levels{{}, w / 4};
    for (std::size_t at = from; at + w <= to; at += levels.step) {
        double sum = 0, s1 = 0, s2 = 0;
        for (std::size_t i = at; i < at + w; ++i) {
            sum += double(x[i]) * x[i];
            double s0 = x[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // The two powers are scaled differently, so levels from one mode must not be compared with
        // levels from the other.
        double power = fundamentalOnly ? s1 * s1 + s2 * s2 - coefficient * s1 * s2 : sum;
        // The small term keeps digital silence finite, at -200 dB, where the logarithm of zero
        // would spoil later sums.
        levels.db.push_back(10 * std::log10(power / double(w) + 1e-20));
    }
    return levels;
}

// Plays one press from a timeline of the same length through the shared sampler and returns the
// left channel, taken from the interleaved stereo frames.
std::vector<float> renderPress(std::vector<int> pitches, std::vector<Reed> reeds, double seconds) {
    PlaybackTimeline timeline;
    Press press;
    press.pitches = std::move(pitches);
    press.reeds = std::move(reeds);
    press.end = timeline.duration = seconds;
    timeline.presses = {press};
    std::vector<float> left;
    renderTimeline(timeline, realSampler(), [&](const float* stereo, int frames) {
        for (int i = 0; i < frames; ++i) left.push_back(stereo[2 * i]);
    });
    return left;
}

// A register of one reed holds its level; two reeds at pitch, one detuned,
// beat exactly as often as their detuning makes them.
TEST(Sampler, OneReedHoldsItsLevelAndTwoReedsBeatAtTheirDetuning) {
    struct Case {
        const char* name;
        int pitch;
        std::vector<Reed> reeds;
        double beatsPerSecond;  // 0: no beating
    };
    const Case cases[] = {
        {"clarinet A4", 69, {{0, {}}}, 0},
        {"clarinet C2", 36, {{0, {}}}, 0},
        {"bassoon F#6", 90, {{-12, {}}}, 0},
        {"violin A4, 14 cents", 69, {{0, {}}, {0, 14.0}}, 440 * (std::exp2(14 / 1200.0) - 1)},
        {"violin C6, 14 cents", 84, {{0, {}}, {0, 14.0}}, 1046.5 * (std::exp2(14 / 1200.0) - 1)},
    };
    for (const Case& c : cases) {
        std::vector<float> x = renderPress({c.pitch}, c.reeds, 4);
        // Starts one second in, past the attack. When beats are expected only the fundamental is
        // followed; otherwise the full level must stay within 1 dB.
        Levels levels = levelsDb(x, kRate, 4 * kRate, c.pitch + c.reeds[0].offset, c.beatsPerSecond > 0);
        const std::vector<double>& level = levels.db;
        auto [low, high] = std::minmax_element(level.begin(), level.end());
        if (c.beatsPerSecond == 0) {
            EXPECT_LE(*high - *low, 1.0) << c.name;
            continue;
        }
        // The beat's period: the shortest lag at which the fundamental's
        // level repeats itself (each upper partial beats as many times faster).
        double mean = 0;
        for (double l : level) mean += l / double(level.size());
        // Compares the level curve with itself shifted by lag: 1 means an exact repeat, and values
        // near 0 or below mean no likeness. Subtracting the mean first matters, since a constant
        // offset would make every lag look alike.
        auto repeats = [&](std::size_t lag) {
            double sum = 0, norm = 0;
            for (std::size_t k = 0; k + lag < level.size(); ++k) {
                sum += (level[k] - mean) * (level[k + lag] - mean);
                norm += (level[k] - mean) * (level[k] - mean);
            }
            return sum / norm;
        };
        // Shorter lags compare overlapping windows, which resemble each other anyway. The first
        // loop finds where the likeness reaches 0.8 and the second climbs to the peak. For A4 with
        // 14 cents, 3.57 beats per second are expected; a peak at lag 55 gives 48000 / (55 * 245)
        // = 3.56. Lags are whole steps, hence the 5 % tolerance.
        std::size_t lag = 4;  // quarter windows
        while (lag < level.size() / 2 && repeats(lag) < 0.8) ++lag;
        while (lag + 1 < level.size() / 2 && repeats(lag + 1) > repeats(lag)) ++lag;
        double beatsPerSecond = kRate / double(lag * levels.step);
        EXPECT_NEAR(beatsPerSecond / c.beatsPerSecond, 1, 0.05) << c.name;
    }
}

// Every bass and chord speaks at once: 90 % of its held level within 40 ms.
TEST(Sampler, BassesAndChordsSpeakWithin40Ms) {
    struct Case {
        const char* name;
        std::vector<int> pitches;
        int offset;
    };
    const Case cases[] = {
        {"C2 bass", {36}, 0},
        {"C2 bass, 16' reed", {36}, -12},
        {"E1 bass", {28}, 0},
        {"C major chord", {48, 52, 55}, 0},
        {"G7 chord, 4' reed", {43, 47, 53}, 12},
        {"F#3 bass", {54}, 0},
    };
    for (const Case& c : cases) {
        std::vector<float> x = renderPress(c.pitches, {{c.offset, {}}}, 1.5);
        // Stops at 1.4 s, before the press ends, so the held level is free of the release. For a
        // chord the window is fitted to the first pitch alone.
        Levels levels = levelsDb(x, 0, std::size_t(1.4 * kRate), c.pitches[0] + c.offset);
        const std::vector<double>& level = levels.db;
        double held = 0;
        for (std::size_t k = level.size() / 2; k < level.size(); ++k) held += level[k];
        // The mean in dB over the second half of the windows; 90 % of that amplitude lies 0.92 dB
        // below it.
        held /= double(level.size() - level.size() / 2);
        // the first window to reach 90 % is centred at or before 40 ms
        std::size_t first = 0;
        while (first < level.size() && level[first] < held + 20 * std::log10(0.9)) ++first;
        // Two steps are half a window and so lead to its centre. For C2 a step is 367 frames, so
        // window 3 is the last that passes: 1835 frames, or 38.2 ms. If no window gets there,
        // first ends at level.size() and the check fails.
        EXPECT_LE(double(first * levels.step + 2 * levels.step) / kRate, 0.040) << c.name;
    }
}

TEST(Sampler, ALoopRunsAMinuteWithoutAClick) {
    auto sampler = realSampler();
    for (int pitch : {60, 90}) {
        VoiceSetup spec = sampler->voiceSetup(pitch, 0, 60, {}, Mixer(kRate));
        std::vector<float> x = renderVoice(spec, 60);
        const LoopedSample& s = spec.sample;
        // The step is a fixed-point number with 32 fractional bits; dividing by 2^32 gives
        // recording frames per output frame.
        double step = double(spec.step) / 4294967296.0;
        // How sharply the waveform bends, everywhere after the attack and at each seam.
        auto bend = [&](std::size_t i) { return std::abs(x[i] - 2 * x[i - 1] + x[i - 2]); };
        std::vector<float> bends;
        for (std::size_t i = kRate; i < x.size() - kRate; ++i) bends.push_back(bend(i));
        std::sort(bends.begin(), bends.end());
        // The limit comes from the sound itself: the bend that all but about one in a thousand
        // frames stay within, so no fixed threshold has to suit both pitches.
        float p999 = bends[bends.size() * 999 / 1000];
        int seams = 0;
        // The first seam comes when the recording has played up to loopEnd, later ones a loop
        // length apart, all converted to output frames. The position is fractional and bend()
        // looks backwards, so three frames on either side are searched.
        for (double at = s.loopEnd / step; at < 59 * kRate; at += (s.loopEnd - s.loopStart) / step, ++seams) {
            float worst = 0;
            for (auto i = std::size_t(at) - 3; i <= std::size_t(at) + 3; ++i) worst = std::max(worst, bend(i));
            EXPECT_LE(worst, p999) << "pitch " << pitch << ", seam at " << at / kRate << " s";
        }
        // Makes sure the loop above really examined seams; with none it would pass without
        // checking anything.
        EXPECT_GE(seams, 8) << pitch;
        // The level holds: no gap or swell over the minute.
        for (int second = 2; second < 59; second += 7)
            EXPECT_NEAR(testing::rms(x, second * kRate, (second + 1) * kRate), testing::rms(x, kRate, 2 * kRate),
                        0.35 * testing::rms(x, kRate, 2 * kRate))
                << pitch << " at " << second;
    }
}

TEST(Sampler, AttackReleaseAndStopLengths) {
    // A recording of constant 1 makes the output the gain itself.
    DecodedSample ones = prepareLoop(std::vector<float>(kRate, 1.0f), kRate, 0.1, 0.9);
    struct Case {
        const char* name;
        bool synth;
        double stopAt;  // -1: not stopped
        double attack;  // seconds from the start to the peak
        double fall;    // seconds from leaving the peak to silence
    };
    const Case cases[] = {
        {"sampled", false, -1, 0.01, 0.12},
        {"sampled, stopped", false, 0.3, 0.01, 0.02},
        {"synthesised", true, -1, 0.012, 0.06},
        {"synthesised, stopped", true, 0.3, 0.012, 0.02},
    };
    for (const Case& c : cases) {
        Mixer mixer(kRate);
        VoiceSetup spec =
            c.synth ? synthVoiceSetup(60, 0.1, 0.5, {}, mixer) : realSampler()->voiceSetup(60, 0.1, 0.5, {}, mixer);
        std::vector<float> gain;
        if (c.synth) {  // its sound is not constant: read its envelope frame by frame
            VoiceState v(spec);
            // 960 and 1440 frames are the same 20 ms and 30 ms that renderVoice() passes for the
            // sampled voice.
            if (c.stopAt >= 0) v.stop(std::llround(c.stopAt * kRate), 960, 1440);
            for (Frame f = 0; f < kRate; ++f) gain.push_back(v.gainAt(f));
        } else {
            spec.sample = ones.looped();
            // Exactly one recording frame per output frame, replacing the transposition that
            // belonged to the original sample.
            spec.step = std::uint64_t{1} << 32;
            gain = renderVoice(spec, 1, c.stopAt);
        }
        float top = *std::max_element(gain.begin(), gain.end());
        auto first = std::find_if(gain.begin(), gain.end(), [](float g) { return g > 0; }) - gain.begin();
        // A margin of 0.1 % lets rounding on the plateau still count as the peak.
        auto atPeak = std::find_if(gain.begin(), gain.end(), [&](float g) { return g >= top * 0.999f; }) - gain.begin();
        // Counting from rend() gives the index just past the last match, so silent - lastPeak is
        // the length of the fall: 5760 frames for the 0.12 s of an unstopped sampled voice.
        auto lastPeak =
            gain.rend() - std::find_if(gain.rbegin(), gain.rend(), [&](float g) { return g >= top * 0.999f; });
        auto silent = gain.rend() - std::find_if(gain.rbegin(), gain.rend(), [](float g) { return g > 0; });
        EXPECT_NEAR(double(first) / kRate, 0.1, 0.001) << c.name;
        EXPECT_NEAR(double(atPeak - first) / kRate, c.attack, 0.001) << c.name;
        EXPECT_NEAR(double(silent - lastPeak) / kRate, c.fall, 0.001) << c.name;
        EXPECT_NEAR(top, c.synth ? 0.09 : 0.6, 1e-4) << c.name;
    }
}

TEST(Sampler, LevelZeroIsSilentYetEndsAndReportsIt) {
    for (bool sampled : {true, false}) {
        Mixer mixer(kRate);
        VoiceSet voices(mixer);
        int ended = 0;
        auto onEnd = [&](const Voice& v) {
            ++ended;
            EXPECT_EQ(v.hand(), Hand::L);
        };
        if (sampled)
            realSampler()->start(voices, Hand::L, 60, 0.01, 0.2, onEnd, {0, 0});
        else
            startSynthVoice(voices, Hand::L, 60, 0.01, 0.2, onEnd, {0, 0});
        // Half a second is long enough for the note and its release to finish within a single
        // render.
        std::vector<float> out(kRate / 2);
        mixer.renderMono(out.data(), static_cast<int>(out.size()));
        EXPECT_EQ(testing::peak(out), 0.0f);
        // Delivers the end to the callback and drops the voice from the set, so ended and size()
        // are checked after it.
        voices.dispatchEnded();
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(voices.size(), 0u);
        EXPECT_EQ(mixer.activeVoices(), 0u);
    }
}

TEST(Sampler, StoppingAnEndedVoiceDoesNothing) {
    Mixer mixer(kRate);
    VoiceSet voices(mixer);
    // Keeps the handle beyond the voice's end; the empty callback must be accepted as well.
    Voice v = startSynthVoice(voices, Hand::R, 60, 0, 0.05, {});
    std::vector<float> out(kRate / 2);
    mixer.renderMono(out.data(), static_cast<int>(out.size()));
    voices.dispatchEnded();
    v.stop(0.1);  // no error, no command for a voice that is gone
    // Renders again so that a command wrongly sent by stop() would reach the mixer before the
    // count is read.
    mixer.renderMono(out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(mixer.activeVoices(), 0u);
}

TEST(Sampler, AMissingOrBrokenRecordingFailsTheWholeLoad) {
    auto broken = [](const std::string& asset) {
        SampleFetchResult r = testing::assetFetch()(asset);
        // Spoils one recording and leaves the others whole, so a single bad one has to fail the
        // load.
        if (asset == "accordion-72") r.bytes.resize(r.bytes.size() / 3);  // cut short
        return r;
    };
    auto missing = testing::assetFetch("/nonexistent/");
    struct Case {
        const char* name;
        SampleFetch fetch;
        std::string text;
    };
    for (const Case& c :
         {Case{"broken", broken, "sample /"}, Case{"missing", missing, "sample /nonexistent/accordion-"}}) {
        try {
            Sampler::load(accordionZones(), c.fetch);
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), "sample-load") << c.name;
            // A prefix test: rfind from position 0 can only match at the start. The missing case
            // names no number, so it does not matter which recording is reported.
            EXPECT_EQ(e.detail().rfind(c.text, 0), 0u) << e.detail();
        }
    }
}

}  // namespace
}  // namespace plivora
