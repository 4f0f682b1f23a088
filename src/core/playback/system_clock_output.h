#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "playback/audio_output.h"

namespace plivora {

// The output used when no audio device was found: a thread renders the mixer
// in step with the system clock and throws the sound away, so the clock,
// the voices and the playhead behave as with a device, in silence.
class SystemClockOutput : public AudioOutput {
public:
    explicit SystemClockOutput(int sampleRate = 48000);
    ~SystemClockOutput() override;

    Mixer& mixer() override { return mixer_; }
    double currentTime() const override { return mixer_.now(); }
    State state() const override { return State::Running; }
    void resume(std::function<void()> resumed) override { resumed(); }
    double outputLatency() const override { return 0; }
    double wallClock() const override;
    bool hasDevice() const override { return false; }

private:
    void run();

    Mixer mixer_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::atomic<bool> running_{true};
    std::thread thread_;
};

}  // namespace plivora
