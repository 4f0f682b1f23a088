#pragma once

#include <functional>
#include <optional>

#include "playback/mixer.h"

namespace plivora {

// A pairing of an audio-clock time with the wall-clock time at which it was
// leaving the speakers.
struct AudioTimestamp {
    double contextTime = 0;  // seconds of the audio clock
    double wallTime = 0;     // seconds of wallClock()
};

// Where the transport's sound goes: an audio clock, the mixer that the
// output's audio thread renders, and what is known of the latency. The
// platform implements it on a real device; tests drive a fake clock.
class AudioOutput {
public:
    enum class State { Running, Suspended, Closed };

    virtual ~AudioOutput() = default;

    // The voices, expression stage and compressor this output plays.
    virtual Mixer& mixer() = 0;
    // The audio clock in seconds: what has been rendered so far.
    virtual double currentTime() const = 0;
    virtual State state() const = 0;
    // Asks a suspended output to run; `resumed` is called on the interface
    // thread once it runs (never, if it cannot).
    virtual void resume(std::function<void()> resumed) = 0;
    // Seconds between rendering a frame and hearing it; NaN when unknown.
    virtual double outputLatency() const;
    virtual double baseLatency() const;
    virtual std::optional<AudioTimestamp> timestamp() const { return std::nullopt; }
    // Seconds of a steady wall clock, the one timestamps refer to.
    virtual double wallClock() const = 0;
    // False for an output that only keeps time because no device was found.
    virtual bool hasDevice() const { return true; }
    // True while the device that played has gone away: the clock goes on in
    // silence until the sound can move to an output again.
    virtual bool deviceLost() const { return false; }
};

// A periodic timer and a one-shot delay on the interface thread.
class PlaybackTimer {
public:
    virtual ~PlaybackTimer() = default;
    virtual void start(double periodSeconds, std::function<void()> tick) = 0;
    virtual void stop() = 0;
    virtual void after(double seconds, std::function<void()> done) = 0;
};

}  // namespace plivora
