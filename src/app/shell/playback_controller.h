#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

#include "app/shell/editor_controller.h"
#include "playback/button_states.h"

namespace plivora {
class AudioOutput;
class PlaybackEngine;
}  // namespace plivora

namespace plivora::app {

class QtPlaybackTimer;

// Playback in the editor: owns the engine (created on the first load, kept
// for the life of the window), reloads it after every change of the project
// at the same position and play state, reads the position 12 times a second
// while playing, and turns it into the editor's playhead.
class PlaybackController : public QObject {
    Q_OBJECT
public:
    explicit PlaybackController(EditorController& editor, QObject* parent = nullptr);
    ~PlaybackController() override;

    bool isPlaying() const { return playing_; }
    double position() const { return position_; }
    // Play or pause; playing starts once the output runs.
    void togglePlay();
    // Moves playback to the tick (clamped at 0).
    void seekTo(Tick tick);
    // What sounds now and what comes within the next second, while playing.
    const HandButtonStates& buttonStates() const { return states_; }
    // The left-hand mode heard now, while playing.
    std::string modeNow() const;
    // Plays in a small room, or dry (the default).
    void setRoom(bool on);
    bool room() const { return room_; }

signals:
    void playingChanged();
    void buttonStatesChanged();

private:
    void reload();
    void poll();
    void setPlaying(bool playing);
    void showPosition();
    PlaybackEngine& engine();

    EditorController& editor_;
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<QtPlaybackTimer> timer_;
    std::unique_ptr<PlaybackEngine> engine_;
    QTimer poll_;
    bool playing_ = false;
    double position_ = 0;
    int openCount_ = 0;
    bool toldNoDevice_ = false;
    bool toldLost_ = false;  // the message line says the audio output went away
    bool room_ = false;
    HandButtonStates states_;
};

}  // namespace plivora::app
