#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QThread>

#include <atomic>
#include <memory>

#include "playback/audio_output.h"

namespace plivora::app {

class SinkPump;

// The default audio device through QAudioSink. Its own thread keeps the
// sink's buffer (at most 20 ms, for an interactive latency) filled from the
// mixer, so the audio clock is the frames handed to the device.
class QtAudioOutput : public AudioOutput {
public:
    static constexpr int kBufferMs = 20;

    // Opens the device, or returns null when it cannot be opened.
    static std::unique_ptr<QtAudioOutput> open(const QAudioDevice& device);
    ~QtAudioOutput() override;

    Mixer& mixer() override { return *mixer_; }
    double currentTime() const override { return mixer_->now(); }
    State state() const override { return State::Running; }
    void resume(std::function<void()> resumed) override { resumed(); }
    double outputLatency() const override { return latency_.load(std::memory_order_relaxed); }
    double wallClock() const override;

private:
    QtAudioOutput(int sampleRate) : mixer_(std::make_unique<Mixer>(sampleRate)) {}

    std::unique_ptr<Mixer> mixer_;
    std::atomic<double> latency_{0};
    QThread thread_;
    SinkPump* pump_ = nullptr;  // lives on thread_
};

// The default device's output, or, when there is none or it cannot be
// opened, one that keeps time by the system clock in silence (hasDevice()
// tells which).
std::unique_ptr<AudioOutput> openAudioOutput();

}  // namespace plivora::app
