/*
 * Builds the setups for sampled and synthesised voices and keeps account of the voices handed to
 * the mixer. Sampler::load() decodes the recordings in parallel; voiceSetup() and
 * synthVoiceSetup() turn a pitch and times in seconds into frames and phase steps. Both kinds
 * start through VoiceSet::add(), which keeps the callback and passes the setup on. dispatchEnded()
 * later collects the ended ids from the mixer and runs their callbacks.
 */
#include "playback/sampler.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>

#include "base/error.h"
#include "playback/sample_decoder.h"

namespace plivora {

namespace {

// Rates beyond these are far outside hearing either way; the bound keeps the
// fixed-point step meaningful for any pitch a register offset can produce.
constexpr double kMinRate = 1.0 / 65536;
constexpr double kMaxRate = 4096;

// A note shorter than its attack is held until the attack is complete: start 2, end 2.005 and
// attack 0.01 hold to 2.01, and a release of 0.12 then ends at 2.13. The maxima keep the frames in
// order after rounding, with attack and release at least one frame long.
Envelope envelope(const Mixer& mixer, double start, double end, double peak, double attack, double release) {
    double holdEnd = std::max(start + attack, end);
    Envelope e;
    e.start = mixer.frameAt(start);
    e.attackEnd = std::max(e.start + 1, mixer.frameAt(start + attack));
    e.holdEnd = std::max(e.attackEnd, mixer.frameAt(holdEnd));
    e.releaseEnd = std::max(e.holdEnd + 1, mixer.frameAt(holdEnd + release));
    e.end = std::max(e.releaseEnd, mixer.frameAt(holdEnd + release + kStopMargin));
    e.peak = static_cast<float>(peak);
    return e;
}

std::shared_ptr<const DecodedSample> decodeZone(const SampleZone& zone, const SampleFetch& fetch) {
    SampleFetchResult fetched = fetch(zone.asset);
    std::string where = "sample " + (fetched.location.empty() ? zone.asset : fetched.location) + ": ";
    if (!fetched.ok) throw Error("sample-load", where + fetched.status);
    try {
        DecodedAudio audio = decodeAudio(fetched.bytes);
        return std::make_shared<const DecodedSample>(
            prepareLoop(std::move(audio.frames), audio.sampleRate, zone.loopStart, zone.loopEnd));
    } catch (const Error& e) {
        throw Error("sample-load", where + e.detail());
    }
}

}  // namespace

void Voice::stop(double time) const { set_->stop(id_, time); }

Voice VoiceSet::add(VoiceSetup spec, Hand hand, VoiceEnded ended) {
    spec.id = nextId_++;
    spec.leftHand = hand == Hand::L;
    Voice voice(this, spec.id, hand);
    // Stored before the mixer is asked, so that finish() finds the entry if the voice is refused.
    // In that case `ended` runs inside this call, before the caller has the returned voice.
    voices_.emplace(spec.id, Entry{voice, std::move(ended)});
    if (!mixer_.startVoice(spec)) finish(spec.id);  // the queue is full: it never sounds
    return voice;
}

void VoiceSet::stop(VoiceId id, double time) {
    if (voices_.count(id)) mixer_.stopVoice(id, mixer_.frameAt(time));
}

void VoiceSet::stopAll(double time) {
    if (!voices_.empty()) mixer_.stopAll(mixer_.frameAt(time));
}

// Until this runs, a voice whose sound has ended still counts in size().
void VoiceSet::dispatchEnded() {
    mixer_.takeEnded([this](VoiceId id) { finish(id); });
}

void VoiceSet::finish(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    // Moved out and erased before the callback runs, so the callback can add voices without
    // disturbing this entry, and size() no longer counts it.
    Entry entry = std::move(it->second);
    voices_.erase(it);
    if (entry.ended) entry.ended(entry.voice);
}

std::shared_ptr<const Sampler> Sampler::load(std::vector<SampleZone> zones, const SampleFetch& fetch) {
    if (zones.empty()) throw Error("sample-load", "no sample zones");
    std::vector<std::future<std::shared_ptr<const DecodedSample>>> decoding;
    for (const SampleZone& zone : zones)
        decoding.push_back(std::async(std::launch::async, [&zone, &fetch] { return decodeZone(zone, fetch); }));
    // Wait for all before rethrowing, so no task outlives the zones it reads.
    for (auto& d : decoding) d.wait();
    // get() rethrows a failed decode; going in zone order, the first failing zone is the one
    // reported and no Sampler is made.
    for (std::size_t i = 0; i < zones.size(); ++i) zones[i].audio = decoding[i].get();
    return std::shared_ptr<const Sampler>(new Sampler(std::move(zones)));
}

// Semitones and cents add up in the exponent: pitch 57 on root 60 with tune 5.01 and no detune
// gives 2^(-0.25 + 0.004175), about 0.843.
double playbackRate(const SampleZone& zone, int pitch, double detune) {
    return std::exp2((pitch - zone.root) / 12.0 + (zone.tune + detune) / 1200.0);
}

VoiceSetup Sampler::voiceSetup(int pitch, double start, double end, VoiceParams params, const Mixer& mixer) const {
    const SampleZone& zone = zoneFor(pitch);
    VoiceSetup spec;
    spec.kind = VoiceSetup::Kind::Sampled;
    spec.envelope = envelope(mixer, start, end, kSamplePeak * params.level, kSampleAttack, kSampleRelease);
    // This refers to samples owned by the zone, so the recording has to stay alive for as long as
    // the voice reads it.
    spec.sample = zone.audio->looped();
    double rate = std::clamp(playbackRate(zone, pitch, params.detune), kMinRate, kMaxRate);
    // Recording frames per output frame: a 44100 Hz recording at rate 1 on a 48000 Hz mixer
    // advances 0.91875. The next line stores this with 32 fractional bits.
    double step = rate * zone.audio->sampleRate / mixer.sampleRate();
    spec.step = static_cast<std::uint64_t>(std::llround(step * 4294967296.0));
    return spec;
}

Voice Sampler::start(VoiceSet& voices, Hand hand, int pitch, double start, double end, VoiceEnded ended,
                     VoiceParams params) const {
    return voices.add(voiceSetup(pitch, start, end, params, voices.mixer()), hand, std::move(ended));
}

VoiceSetup synthVoiceSetup(int pitch, double start, double end, VoiceParams params, const Mixer& mixer) {
    const double rate = mixer.sampleRate();
    double frequency = 440 * std::exp2((pitch - 69) / 12.0) * std::exp2(params.detune / 1200);
    VoiceSetup spec;
    spec.kind = VoiceSetup::Kind::Synth;
    spec.envelope = envelope(mixer, start, end, kSynthPeak * params.level, kSynthAttack, kSynthRelease);
    for (int k = 0; k < 2; ++k) {
        // One oscillator is flat and one sharp: pitch 69 gives about 438.5 and 441.5 Hz, which
        // beat some three times a second.
        double cents = k == 0 ? -kSynthDetune : kSynthDetune;
        // Below Nyquist, or the sawtooth's smoothing breaks down.
        spec.phaseStep[k] = std::clamp(frequency * std::exp2(cents / 1200) / rate, 1e-9, 0.45);
    }
    // Low-pass biquad (the usual cookbook form), cut-off min(9000, 6 f), Q 0.7.
    double cutoff = std::clamp(std::min(9000.0, 6 * frequency), 10.0, 0.45 * rate);
    double w = 2 * std::numbers::pi * cutoff / rate, alpha = std::sin(w) / (2 * 0.7), c = std::cos(w);
    // Dividing the coefficients by a0 leaves the filter with a gain of 1 at 0 Hz.
    double a0 = 1 + alpha;
    spec.b0 = static_cast<float>((1 - c) / 2 / a0);
    spec.b1 = static_cast<float>((1 - c) / a0);
    spec.b2 = spec.b0;
    spec.a1 = static_cast<float>(-2 * c / a0);
    spec.a2 = static_cast<float>((1 - alpha) / a0);
    return spec;
}

Voice startSynthVoice(VoiceSet& voices, Hand hand, int pitch, double start, double end, VoiceEnded ended,
                      VoiceParams params) {
    return voices.add(synthVoiceSetup(pitch, start, end, params, voices.mixer()), hand, std::move(ended));
}

}  // namespace plivora
