/*
 * Keeps the sound engine and the editor's playhead in step with the project. A project change
 * loads the derived timeline into the engine; while it plays, a timer reads the position back in
 * seconds, and showPosition converts it to a tick for the editor. position_ carries the place over
 * a pause or a reload, and setPlaying is where the playing flag, the timer and the signal change
 * together.
 */
#include "app/shell/playback_controller.h"

#include "app/platform/pulse_audio_output.h"
#include "app/platform/qt_playback_timer.h"
#include "app/platform/sample_resources.h"
#include "playback/playback_engine.h"
#include "playback/sample_zone.h"

namespace plivora::app {

namespace {

// Integer division gives 83 ms, slightly more than 12 readings a second.
constexpr int kPollMs = 1000 / 12;

}  // namespace

PlaybackController::PlaybackController(EditorController& editor, QObject* parent) : QObject(parent), editor_(editor) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &PlaybackController::poll);
    connect(&editor_, &EditorController::projectChanged, this, &PlaybackController::reload);
}

// Defaulted here, where the types the header only forward-declares are complete, as unique_ptr
// needs. Members go in reverse order: the engine before the timer and output it was given.
PlaybackController::~PlaybackController() = default;

PlaybackEngine& PlaybackController::engine() {
    if (!engine_) {
        output_ = openAudioOutput();
        timer_ = std::make_unique<QtPlaybackTimer>();
        engine_ = std::make_unique<PlaybackEngine>(*output_, *timer_);
        engine_->loadSamples(accordionZones(), sampleResourceFetch());
        // setRoom may have been called before there was an output; the stored choice is applied
        // now.
        output_->mixer().setRoom(room_);
    }
    return *engine_;
}

// After every change of the project: the same position and play state on the
// new timeline; an open starts again from the beginning, stopped.
void PlaybackController::reload() {
    const std::shared_ptr<const ProjectDerived> derived = editor_.derived();
    if (!derived) return;
    PlaybackEngine& e = engine();
    bool wasPlaying = e.isPlaying();
    // While playing, position_ can be one poll old, so the engine is asked.
    double at = wasPlaying ? e.position() : position_;
    if (editor_.state().openCount() != openCount_) {
        openCount_ = editor_.state().openCount();
        wasPlaying = false;
        at = 0;
    }
    e.load(derived->timeline);
    e.onEnded = [this] {
        position_ = engine_->position();
        setPlaying(false);
    };
    // The new timeline may be shorter: at 30 s in a piece now lasting 20 s, playback stands at 20
    // s.
    e.seek(std::min(at, e.duration()));
    position_ = std::min(at, e.duration());
    // Lowered first, so that the start callback's setPlaying(true) counts as a change and signals
    // again.
    setPlaying(false);
    if (wasPlaying) togglePlay();
    showPosition();
}

void PlaybackController::togglePlay() {
    if (!editor_.project()) return;
    PlaybackEngine& e = engine();
    if (e.isPlaying()) {
        e.pause();
        position_ = e.position();
        setPlaying(false);
        return showPosition();
    }
    // playing_ rises only in this callback, so the branch above asks the engine instead of the
    // flag.
    e.play([this] {
        setPlaying(true);
        if (!output_->hasDevice() && !toldNoDevice_) {
            toldNoDevice_ = true;
            editor_.update([](EditorState& s) { s.report(MessageKind::Info, "noAudioOutput"); });
        }
    });
}

void PlaybackController::seekTo(Tick tick) {
    const std::shared_ptr<const ProjectDerived> derived = editor_.derived();
    if (!derived) return;
    double seconds = derived->tempoMap.tickToSeconds(static_cast<double>(std::max<Tick>(0, tick)));
    engine().seek(seconds);
    position_ = std::min(seconds, engine().duration());
    showPosition();
}

void PlaybackController::setPlaying(bool playing) {
    // Without a change the timer is left alone and no signal goes out.
    if (playing == playing_) return;
    playing_ = playing;
    if (playing)
        poll_.start();
    else
        poll_.stop();
    if (!playing && !states_.right.empty()) {
        states_ = {};
        emit buttonStatesChanged();
    }
    emit playingChanged();
}

void PlaybackController::poll() {
    if (!engine_ || !engine_->isPlaying()) return;
    position_ = engine_->position();
    // The output's loss and return, once each, in the message line.
    if (output_->deviceLost() != toldLost_) {
        toldLost_ = output_->deviceLost();
        editor_.update([lost = toldLost_](EditorState& s) {
            s.report(lost ? MessageKind::Error : MessageKind::Info, lost ? "audioOutputLost" : "audioOutputBack");
        });
    }
    if (const std::shared_ptr<const ProjectDerived> derived = editor_.derived()) {
        HandButtonStates now = buttonStatesAt(derived->timeline, position_);
        if (now != states_) {
            states_ = std::move(now);
            emit buttonStatesChanged();
        }
    }
    showPosition();
}

std::string PlaybackController::modeNow() const {
    const std::shared_ptr<const ProjectDerived> derived = const_cast<EditorController&>(editor_).derived();
    if (!derived || !editor_.project()) return {};
    const auto& modes = editor_.project()->instrument->leftHand.modes();
    return timelineModeAt(derived->timeline, position_, modes.empty() ? std::string() : modes.front().id);
}

// The playhead is shown while playing, and where playback stopped past 0.
void PlaybackController::showPosition() {
    const std::shared_ptr<const ProjectDerived> derived = editor_.derived();
    // Stopped at 0 hides the playhead; playing at 0 shows it.
    if (!derived || (!playing_ && position_ <= 0)) return editor_.setPlayhead(std::nullopt);
    editor_.setPlayhead(static_cast<Tick>(std::llround(derived->tempoMap.secondsToTick(position_))));
}

void PlaybackController::setRoom(bool on) {
    room_ = on;
    if (output_) output_->mixer().setRoom(on);
}

}  // namespace plivora::app
