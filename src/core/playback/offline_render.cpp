/*
 * Renders a timeline without a sound device by driving the ordinary playback engine from a loop.
 * Each turn renders one timer period, which advances the clock, passes the frames to the sink and
 * then fires the timer, so the engine schedules against rendered time, not real time. The loop
 * runs until the engine has ended and its voices are gone.
 */
#include "playback/offline_render.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/error.h"
#include "playback/audio_output.h"
#include "playback/playback_engine.h"

namespace plivora {

namespace {

// An output whose clock is the frames rendered so far.
class OfflineOutput : public AudioOutput {
public:
    explicit OfflineOutput(int sampleRate) : mixer_(sampleRate) {}
    Mixer& mixer() override { return mixer_; }
    double currentTime() const override { return mixer_.now(); }
    State state() const override { return State::Running; }
    void resume(std::function<void()> resumed) override { resumed(); }
    double outputLatency() const override { return 0; }
    double wallClock() const override { return mixer_.now(); }

private:
    Mixer mixer_;
};

// The transport's timer, fired by the render loop.
class RenderTimer : public PlaybackTimer {
public:
    void start(double, std::function<void()> tick) override { tick_ = std::move(tick); }
    void stop() override { tick_ = nullptr; }
    // The engine asks for this only while waiting for a suspended output, and this output is
    // always running.
    void after(double, std::function<void()>) override {}
    void fire() {
        // A copy: the tick may stop the timer, which drops tick_.
        if (auto tick = tick_) tick();
    }

private:
    std::function<void()> tick_;
};

}  // namespace

void checkRenderLength(const PlaybackTimeline& timeline) {
    // Written as a negated comparison so that a NaN duration is refused too.
    if (!(timeline.duration <= kMaxRenderSeconds))
        throw Error("too-long", "the piece plays for more than " + std::to_string(int(kMaxRenderSeconds / 3600)) +
                                    " hours; longer sound files are not written");
}

void renderTimeline(const PlaybackTimeline& timeline, std::shared_ptr<const Sampler> sampler, const FrameSink& sink,
                    int sampleRate, bool room) {
    checkRenderLength(timeline);
    // The output and timer are declared before the engine, whose destructor still uses both.
    OfflineOutput output(sampleRate);
    output.mixer().setRoom(room);
    RenderTimer timer;
    PlaybackEngine engine(output, timer);
    engine.setSampler(std::move(sampler));
    engine.load(timeline);
    bool ended = false;
    engine.onEnded = [&ended] { ended = true; };
    // The output is already running, so this starts at once and the first presses are queued
    // before the first frame is rendered.
    engine.play();

    // Position 0 sounds at the start delay; the file starts there.
    const Frame lead = output.mixer().frameAt(kStartDelay);
    const int period = static_cast<int>(output.mixer().frameAt(kTimerPeriod));
    // A bound that ends the loop even if a voice never reports its end.
    const Frame limit = output.mixer().frameAt(kStartDelay + timeline.duration + kEndGrace + 1.0) + period;
    std::vector<float> buffer(2 * static_cast<std::size_t>(period));
    Frame rendered = 0;
    while ((!ended || engine.voiceCount() > 0) && rendered < limit) {
        output.mixer().render(buffer.data(), period);
        // With a lead of 100 and a period of 64, the first block is dropped whole, the second
        // loses 36 frames and passes on 28, and later ones go out complete.
        Frame skip = std::clamp<Frame>(lead - rendered, 0, period);
        if (skip < period) sink(buffer.data() + 2 * skip, static_cast<int>(period - skip));
        rendered += period;
        timer.fire();
        if (ended) engine.tick();  // reports the voices still releasing
    }
    // The room rings on after the last voice.
    for (Frame tail = room ? output.mixer().frameAt(kRoomTail) : 0; tail > 0; tail -= period) {
        output.mixer().render(buffer.data(), period);
        // Whole periods are rendered, but the last is cut to what remains of the tail.
        sink(buffer.data(), static_cast<int>(std::min<Frame>(tail, period)));
    }
}

}  // namespace plivora
