#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "playback/audio_output.h"
#include "playback/sampler.h"
#include "playback/timeline.h"

namespace plivora {

inline constexpr double kLookAhead = 0.15;
inline constexpr double kTimerPeriod = 0.025;
inline constexpr double kStartDelay = 0.05;
inline constexpr double kExpressionSmoothing = 0.03;
inline constexpr double kDefaultExpression = 0.67;
inline constexpr double kEndGrace = 0.2;
inline constexpr double kWakeWait = 0.6;

// The transport: plays presses through the reeds of their register, with the
// expression curve, on the audio output's clock. Everything here runs on the
// interface thread; a timer hands the output every press that begins within
// the look-ahead, so timing is exact even though the timer is not.
//
// The owner reloads it after every change of the project: read position()
// and isPlaying(), load() the new timeline, seek() to the old position (at
// most the new duration) and play() again if it was playing.
class PlaybackEngine {
public:
    PlaybackEngine(AudioOutput& output, PlaybackTimer& timer);
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // Starts decoding the recordings in the background; until that succeeds
    // (and for good if it fails) every voice is synthesised.
    void loadSamples(std::vector<SampleZone> zones, SampleFetch fetch);
    void setSampler(std::shared_ptr<const Sampler> sampler) { sampler_ = std::move(sampler); }
    bool hasSampler();
    // Why the recordings could not be loaded, once that is known.
    const std::string& samplerError() const { return samplerError_; }

    // Stops playback, replaces what is played and moves to 0.
    void load(std::vector<Press> presses, std::vector<CurvePoint> curve, double duration);
    void load(const PlaybackTimeline& timeline) { load(timeline.presses, timeline.curve, timeline.duration); }
    // Wakes the output, then plays from the position (from 0 when it is at or
    // past the end) and calls `started`. Does nothing while playing or starting.
    void play(std::function<void()> started = {});
    void pause();
    // Moves to the position clamped to [0, duration]; playing goes on from there.
    void seek(double seconds);
    // While playing, the position being heard, clamped to [0, duration].
    double position();
    bool isPlaying() const { return playing_; }
    double duration() const { return duration_; }
    // Called when playback has run past the end (it has stopped by then).
    std::function<void()> onEnded;

    // Whether the output runs: at once when it does, false when it is closed,
    // otherwise once it has resumed or `wait` seconds have passed.
    void wake(std::function<void(bool running)> done, double wait = kWakeWait);

    // The timer's work: schedule, follow the expression, detect the end.
    void tick();

    AudioOutput& output() { return output_; }
    std::size_t voiceCount() const { return voices_.size(); }

private:
    void start();
    void schedule(double now);
    void startPress(const Press& press, double now);
    void pickUpSampler();
    double rawPosition(double now) const { return std::max(0.0, now - anchorCtx_ + anchorPos_); }

    AudioOutput& output_;
    PlaybackTimer& timer_;
    VoiceSet voices_;
    std::shared_ptr<const Sampler> sampler_;
    std::future<std::shared_ptr<const Sampler>> loading_;
    std::string samplerError_;

    std::vector<Press> notes_;
    std::vector<CurvePoint> curve_;
    double duration_ = 0;
    bool playing_ = false;
    bool starting_ = false;
    unsigned startRequest_ = 0;  // a pause or load cancels a start still waiting for the output
    double position_ = 0;
    double anchorPos_ = 0;
    double anchorCtx_ = 0;
    std::size_t nextIndex_ = 0;
    double heard_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plivora
