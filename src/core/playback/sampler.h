#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "instrument/instrument.h"
#include "io/bytes.h"
#include "playback/mixer.h"
#include "playback/sample_zone.h"

namespace plivora {

// Sampled voices.
inline constexpr double kSamplePeak = 0.6;
inline constexpr double kSampleAttack = 0.01;
inline constexpr double kSampleRelease = 0.12;
// Synthesised voices.
inline constexpr double kSynthPeak = 0.09;
inline constexpr double kSynthAttack = 0.012;
inline constexpr double kSynthRelease = 0.06;
inline constexpr double kSynthDetune = 6;  // cents, each way
// Both: the sound stops this long after its release has ended.
inline constexpr double kStopMargin = 0.01;
// `stop`: the fade to silence, and when the sound stops.
inline constexpr double kStopFadeSeconds = 0.02;
inline constexpr double kStopSoundSeconds = 0.03;

struct VoiceParams {
    double detune = 0;  // cents
    double level = 1;   // linear
};

class VoiceSet;

// A started sound. Stopping one that has already ended does nothing.
class Voice {
public:
    Voice(VoiceSet* set, VoiceId id, Hand hand) : set_(set), id_(id), hand_(hand) {}
    VoiceId id() const { return id_; }
    Hand hand() const { return hand_; }
    void stop(double time) const;

private:
    VoiceSet* set_;
    VoiceId id_;
    Hand hand_;
};

using VoiceEnded = std::function<void(const Voice&)>;

// The interface thread's side of the mixer: the voices that are sounding or
// scheduled, each with the callback that its end is reported to.
class VoiceSet {
public:
    explicit VoiceSet(Mixer& mixer) : mixer_(mixer) {}
    Mixer& mixer() { return mixer_; }

    // Schedules the voice (its id is given here) and remembers `ended`.
    Voice add(VoiceSetup spec, Hand hand, VoiceEnded ended);
    void stop(VoiceId id, double time);
    // Stops every voice at `time`, each with its fade.
    void stopAll(double time);
    // Reports every voice whose sound has ended since the last call.
    void dispatchEnded();
    std::size_t size() const { return voices_.size(); }

private:
    struct Entry {
        Voice voice;
        VoiceEnded ended;
    };
    void finish(VoiceId id);

    Mixer& mixer_;
    VoiceId nextId_ = 1;
    std::unordered_map<VoiceId, Entry> voices_;
};

// The answer of reading one recording: its bytes, or why it could not be read.
struct SampleFetchResult {
    std::string location;  // where it was looked for, for messages
    bool ok = false;
    Bytes bytes;
    std::string status;
};
using SampleFetch = std::function<SampleFetchResult(const std::string& asset)>;

// The sampled accordion: the zones with their decoded recordings, shared by
// every voice.
class Sampler {
public:
    // Fetches and decodes every zone's recording, in parallel. If any cannot
    // be read, throws Error("sample-load", "sample LOCATION: STATUS").
    static std::shared_ptr<const Sampler> load(std::vector<SampleZone> zones, const SampleFetch& fetch);

    const std::vector<SampleZone>& zones() const { return zones_; }
    const SampleZone& zoneFor(int pitch) const { return plivora::zoneFor(zones_, pitch); }

    // A looped, transposed voice of the zone for the pitch, from `start` to
    // `end` (seconds of the audio clock) plus its release.
    VoiceSetup voiceSetup(int pitch, double start, double end, VoiceParams params, const Mixer& mixer) const;
    Voice start(VoiceSet& voices, Hand hand, int pitch, double start, double end, VoiceEnded ended,
                VoiceParams params = {}) const;

private:
    explicit Sampler(std::vector<SampleZone> zones) : zones_(std::move(zones)) {}
    std::vector<SampleZone> zones_;
};

// The synthesised voice that stands in while no recording is loaded.
VoiceSetup synthVoiceSetup(int pitch, double start, double end, VoiceParams params, const Mixer& mixer);
Voice startSynthVoice(VoiceSet& voices, Hand hand, int pitch, double start, double end, VoiceEnded ended,
                      VoiceParams params = {});

// The playback rate of a sampled voice: 2^((pitch - root)/12 + (tune + detune)/1200).
double playbackRate(const SampleZone& zone, int pitch, double detune);

}  // namespace plivora
