/*
 * Plays a sorted list of presses by handing them to the mixer's voices shortly before they are
 * due. Starting ties a position in the piece (anchorPos_) to a moment of the audio clock
 * (anchorCtx_), and all conversions between the two go through that pair. A periodic tick then
 * schedules presses, updates the expression and detects the end. Starting may have to wait for the
 * output, so each request is numbered and an outdated answer is ignored.
 */
#include "playback/playback_engine.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "playback/heard_time.h"

namespace plivora {

PlaybackEngine::PlaybackEngine(AudioOutput& output, PlaybackTimer& timer)
    : output_(output), timer_(timer), voices_(output.mixer()) {}

// The flag is cleared and the timer stopped before the voices, so no later tick schedules anything
// new.
PlaybackEngine::~PlaybackEngine() {
    *alive_ = false;
    timer_.stop();
    voices_.stopAll(output_.currentTime());
}

void PlaybackEngine::loadSamples(std::vector<SampleZone> zones, SampleFetch fetch) {
    // A future from std::async waits for its task when it is replaced or destroyed, so doing
    // either during a load blocks until that load finishes.
    loading_ = std::async(std::launch::async, [zones = std::move(zones), fetch = std::move(fetch)]() mutable {
        return Sampler::load(std::move(zones), fetch);
    });
}

void PlaybackEngine::pickUpSampler() {
    // Polls without waiting. get() leaves the future invalid, so each result or error is collected
    // once.
    if (!loading_.valid() || loading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    try {
        sampler_ = loading_.get();
    } catch (const Error& e) {
        samplerError_ = e.detail();
    }
}

bool PlaybackEngine::hasSampler() {
    pickUpSampler();
    return sampler_ != nullptr;
}

void PlaybackEngine::load(std::vector<Press> presses, std::vector<CurvePoint> curve, double duration) {
    pause();
    ++startRequest_;
    starting_ = false;
    // schedule() stops at the first press beyond its horizon, which needs ascending starts;
    // presses with equal starts keep their given order.
    std::stable_sort(presses.begin(), presses.end(), [](const Press& a, const Press& b) { return a.start < b.start; });
    notes_ = std::move(presses);
    curve_ = std::move(curve);
    duration_ = std::max(0.0, duration);
    position_ = 0;
}

void PlaybackEngine::wake(std::function<void(bool)> done, double wait) {
    switch (output_.state()) {
        case AudioOutput::State::Running:
            done(true);
            return;
        case AudioOutput::State::Closed:
            done(false);
            return;
        case AudioOutput::State::Suspended:
            break;
    }
    // Whichever comes first answers; the other finds it answered.
    auto answered = std::make_shared<bool>(false);
    // Both callbacks hold a copy of answer, so they share one done.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(done));
    std::weak_ptr<bool> alive = alive_;
    auto answer = [answered, shared, alive](bool running) {
        if (*answered || alive.expired()) return;
        *answered = true;
        (*shared)(running);
    };
    output_.resume([answer] { answer(true); });
    timer_.after(wait, [answer, this, alive] {
        if (!alive.expired()) answer(output_.state() == AudioOutput::State::Running);
    });
}

void PlaybackEngine::play(std::function<void()> started) {
    if (playing_ || starting_) return;
    starting_ = true;
    // Numbered before wake(), which answers at once when the output is running or closed. A pause,
    // seek or load during the wait changes the number, and the late answer then does nothing.
    unsigned request = ++startRequest_;
    // When the output cannot be woken, play goes on against the clock as it stands.
    wake([this, request, started = std::move(started)](bool) {
        if (request != startRequest_ || playing_) return;
        starting_ = false;
        start();
        if (started) started();
    });
}

void PlaybackEngine::start() {
    double now = output_.currentTime();
    if (position_ >= duration_) position_ = 0;
    anchorPos_ = position_;
    anchorCtx_ = now + kStartDelay;
    // A time left from an earlier run must not hold back the first reading of this one.
    heard_ = 0;
    // Presses already sounding at the position start again, from now.
    nextIndex_ = notes_.size();
    for (std::size_t i = 0; i < notes_.size(); ++i)
        if (notes_[i].end > position_) {
            nextIndex_ = i;
            break;
        }
    playing_ = true;
    // The first presses are scheduled now instead of one period later. The tick may itself end
    // playback, hence the check before the timer starts.
    tick();
    if (playing_) timer_.start(kTimerPeriod, [this] { tick(); });
}

void PlaybackEngine::pause() {
    if (starting_) {
        ++startRequest_;
        starting_ = false;
    }
    if (!playing_) return;
    double now = output_.currentTime();
    // Nothing before the anchor has sounded, so the position never moves back.
    position_ = std::clamp(std::max(anchorPos_, now - anchorCtx_ + anchorPos_), 0.0, duration_);
    timer_.stop();
    playing_ = false;
    voices_.stopAll(now);
}

void PlaybackEngine::seek(double seconds) {
    // Read before pause(), which clears both flags.
    bool wasPlaying = playing_ || starting_;
    pause();
    position_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, duration_);
    if (wasPlaying) play();
}

double PlaybackEngine::position() {
    if (!playing_) return position_;
    heard_ = heardTime(readClock(output_), heard_);
    // With position 10 anchored at clock time 5.1, a heard time of 5.05 still shows 10, and 6.1
    // shows 11.
    double pos = heard_ < anchorCtx_ ? anchorPos_ : anchorPos_ + (heard_ - anchorCtx_);
    return std::clamp(pos, 0.0, duration_);
}

void PlaybackEngine::tick() {
    // These two come before the playing check, so a tick while paused still reports ended voices
    // and picks up loaded samples.
    voices_.dispatchEnded();
    pickUpSampler();
    if (!playing_) return;
    double now = output_.currentTime();
    schedule(now);
    double v = curveValueAt(curve_, rawPosition(now), kDefaultExpression);
    output_.mixer().setExpression(output_.mixer().frameAt(now), static_cast<float>(v * v), kExpressionSmoothing);
    // Uses the unclamped position, which can run past the duration; a clamped one would never get
    // through the grace period.
    if (now - anchorCtx_ + anchorPos_ >= duration_ + kEndGrace) {
        pause();
        position_ = duration_;
        if (onEnded) onEnded();
    }
}

void PlaybackEngine::schedule(double now) {
    // The clock time now + kLookAhead expressed as a position in the piece.
    double horizon = now + kLookAhead - anchorCtx_ + anchorPos_;
    while (nextIndex_ < notes_.size() && notes_[nextIndex_].start < horizon) startPress(notes_[nextIndex_++], now);
}

void PlaybackEngine::startPress(const Press& press, double now) {
    double end = anchorCtx_ + (press.end - anchorPos_);
    if (end <= now) return;
    // A press that began before the current moment starts now and keeps its original end.
    double start = std::max(anchorCtx_ + (press.start - anchorPos_), now);
    static const std::vector<Reed> kSingleReed{Reed{}};
    const std::vector<Reed>& reeds = press.reeds.empty() ? kSingleReed : press.reeds;
    // Dividing by the square root keeps the summed power the same for any number of reeds: four
    // reeds each play at half level.
    double level = press.gain.value_or(1.0) / std::sqrt(static_cast<double>(reeds.size()));
    for (int pitch : press.pitches)
        for (const Reed& reed : reeds) {
            VoiceParams params{reed.detune.value_or(0), level};
            int sounding = pitch + reed.offset;
            // Checked for each voice, so samples that arrive during playback serve the presses
            // scheduled from then on.
            if (sampler_)
                sampler_->start(voices_, press.hand, sounding, start, end, {}, params);
            else
                startSynthVoice(voices_, press.hand, sounding, start, end, {}, params);
        }
}

}  // namespace plivora
