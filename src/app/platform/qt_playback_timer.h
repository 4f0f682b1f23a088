#pragma once

#include <QObject>
#include <QTimer>

#include "playback/audio_output.h"

namespace plivora::app {

// The transport's timer on the interface thread.
class QtPlaybackTimer : public PlaybackTimer {
public:
    QtPlaybackTimer();
    void start(double periodSeconds, std::function<void()> tick) override;
    void stop() override;
    void after(double seconds, std::function<void()> done) override;

private:
    QTimer timer_;
    QObject context_;  // one-shot delays die with the timer
    std::function<void()> tick_;
};

}  // namespace plivora::app
