#pragma once

#include <memory>

#include "playback/audio_output.h"

namespace plivora::app {

// The sound server's default output (PulseAudio, or PipeWire through its
// PulseAudio service), played in pull mode: whenever the server asks for
// frames, the mixer renders them straight into the server's buffer, on the
// sound library's own thread, which is raised to real-time priority where
// the system allows it. No lock of ours and no allocation on that path.
// The audio clock is the frames handed to the server.
//
// When the server goes away, the clock goes on by the system clock in
// silence and deviceLost() says so. The server is tried again every second
// and whenever the system's list of outputs changes; once it answers, the
// sound goes on through it.
class PulseAudioOutput : public AudioOutput {
public:
    static constexpr int kSampleRate = 48000;
    // What the server is asked to hold ahead of the speaker.
    static constexpr double kTargetLatency = 0.020;

    // Connects to the default server, or returns null when there is none.
    static std::unique_ptr<PulseAudioOutput> open();
    ~PulseAudioOutput() override;

    Mixer& mixer() override;
    double currentTime() const override;
    State state() const override { return State::Running; }
    void resume(std::function<void()> resumed) override { resumed(); }
    double outputLatency() const override;
    double wallClock() const override;
    bool deviceLost() const override;

    // Whether the thread that renders runs at real-time priority.
    bool realTime() const;
    // Tries the server again at once, when it is lost.
    void reconnectSoon();

private:
    struct Impl;
    PulseAudioOutput();
    std::unique_ptr<Impl> impl_;
};

// The default output, or, when there is none, one that keeps time by the
// system clock in silence (hasDevice() tells which).
std::unique_ptr<AudioOutput> openAudioOutput();

}  // namespace plivora::app
