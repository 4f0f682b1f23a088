/*
 * Lets a test drive playback by hand and measure what comes out. Nothing here moves by itself: the
 * clock follows the frames that advance() renders, a tick happens when fire() is called, and waits
 * end at fireDelayed(). A test alternates rendering and firing, then passes the returned samples
 * to the measuring functions at the end, which keep no state between calls.
 */
#pragma once

// Shared by the playback tests: the real recordings, a fake output and timer,
// and measurements of rendered sound.
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "io/file_io.h"
#include "playback/audio_output.h"
#include "playback/sampler.h"

namespace plivora::testing {

inline SampleFetch assetFetch(std::string folder = PLIVORA_SOURCE_DIR "/assets/samples/") {
    // The folder is captured by value, so the fetch outlives this call. A read error does not
    // escape as an exception: its text goes into status and ok is not set to true.
    return [folder](const std::string& asset) {
        SampleFetchResult r;
        r.location = folder + asset + ".flac";
        try {
            r.bytes = readWholeFile(r.location);
            r.ok = true;
        } catch (const std::exception& e) {
            r.status = e.what();
        }
        return r;
    };
}

inline std::shared_ptr<const Sampler> realSampler() {
    // Loaded on the first call and shared by every later one in the process, so tests must not
    // expect a fresh sampler. If the load throws, the next call tries again.
    static std::shared_ptr<const Sampler> sampler = Sampler::load(accordionZones(), assetFetch());
    return sampler;
}

// An output whose clock moves only when the test renders.
class FakeOutput : public AudioOutput {
public:
    explicit FakeOutput(bool compress = true, int rate = 48000) : mixer_(rate, compress) {}
    Mixer& mixer() override { return mixer_; }
    double currentTime() const override { return mixer_.now(); }
    State state() const override { return state_; }
    void resume(std::function<void()> resumed) override { pendingResume_ = std::move(resumed); }
    double outputLatency() const override { return latency_; }
    std::optional<AudioTimestamp> timestamp() const override { return timestamp_; }
    double wallClock() const override { return wall_; }

    // Renders `seconds` of sound (mono) and returns it.
    std::vector<float> advance(double seconds) {
        // Rounded rather than truncated, so that 0.025 s at 48000 Hz is 1200 frames even if the
        // product falls just short.
        std::vector<float> out(static_cast<std::size_t>(std::llround(seconds * mixer_.sampleRate())));
        mixer_.renderMono(out.data(), static_cast<int>(out.size()));
        wall_ += seconds;
        return out;
    }
    void finishResume() {
        // The state changes before the callback runs, so a callback that looks at state() already
        // sees Running.
        state_ = State::Running;
        if (auto r = std::move(pendingResume_)) r();
    }

    State state_ = State::Running;
    double latency_ = 0;
    std::optional<AudioTimestamp> timestamp_;
    double wall_ = 100;

private:
    Mixer mixer_;
    std::function<void()> pendingResume_;
};

class FakeTimer : public PlaybackTimer {
public:
    void start(double period, std::function<void()> tick) override {
        period_ = period;
        tick_ = std::move(tick);
    }
    void stop() override { tick_ = nullptr; }
    // The delay is ignored; the callback waits until fireDelayed().
    void after(double, std::function<void()> done) override { delayed_.push_back(std::move(done)); }
    bool running() const { return tick_ != nullptr; }
    void fire() {
        // Calls a copy, because a tick may call stop(), which clears tick_ while the function is
        // still running.
        if (auto t = tick_) t();
    }
    void fireDelayed() {
        // Takes the list out first, so a callback may call after() without disturbing the loop;
        // what it adds waits for the next fireDelayed().
        auto all = std::move(delayed_);
        for (auto& d : all) d();
    }
    double period_ = 0;

private:
    std::function<void()> tick_;
    std::vector<std::function<void()>> delayed_;
};

// The strongest frequency within `spanCents` of `around`: the magnitude of the
// Hann-windowed signal's transform on a fine grid, refined by a parabola.
inline double strongestFrequency(const std::vector<float>& x, int rate, double around, double spanCents = 40) {
    const std::size_t n = x.size();
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) w[i] = x[i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1)));
    auto magnitude = [&](double f) {
        // Turns a unit phasor (cr, ci) by one step per sample, which saves a sine and cosine for
        // each of them.
        double step = 2 * std::numbers::pi * f / rate, re = 0, im = 0;
        double c = std::cos(step), s = std::sin(step), cr = 1, ci = 0;
        for (std::size_t i = 0; i < n; ++i) {
            re += w[i] * cr;
            im -= w[i] * ci;
            double t = cr * c - ci * s;
            ci = cr * s + ci * c;
            cr = t;
        }
        return std::hypot(re, im);
    };
    const double grid = 0.5;  // cents
    double best = -spanCents, bestMag = -1;
    for (double c = -spanCents; c <= spanCents; c += grid) {
        double m = magnitude(around * std::exp2(c / 1200));
        if (m > bestMag) bestMag = m, best = c;
    }
    double a = magnitude(around * std::exp2((best - grid) / 1200)), b = bestMag,
           d = magnitude(around * std::exp2((best + grid) / 1200));
    // The vertex of the parabola through three neighbouring grid points, in grid steps. With a =
    // 0.8, b = 1 and d = 0.9 it is -0.1 / -0.6 = 0.17 steps, or 0.08 cents upwards. This holds for
    // a peak inside the span, not at its edge.
    double shift = (a - d) / (2 * (a - 2 * b + d));
    return around * std::exp2((best + shift * grid) / 1200);
}

inline double cents(double f, double reference) { return 1200 * std::log2(f / reference); }

// Covers from up to but not including to, which must not exceed x.size(); an empty range gives 0.
inline double rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

inline float peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::abs(v));
    return p;
}

}  // namespace plivora::testing
