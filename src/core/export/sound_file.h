#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "base/progress.h"
#include "io/bytes.h"
#include "playback/audio_encoding.h"
#include "playback/sampler.h"
#include "playback/timeline.h"
#include "project/project.h"

namespace plivora {

struct AudioFileSettings {
    AudioFileFormat format = AudioFileFormat::Wav;
    int bits = 16;      // 16 (dithered) or 24
    bool room = false;  // a small room around the instrument
};

// What a sound file is rendered from.
struct PreparedAudio {
    PlaybackTimeline timeline;
    std::shared_ptr<const Sampler> sampler;  // none: every voice is synthesised
    std::size_t unheardNotes = 0;            // notes without a button: not heard
    std::string samplesProblem;              // why the recordings did not load; empty when they did
};

// The arrangement's timeline and the recordings, read through `fetch`. When
// they cannot be loaded the synthesised sound stands in, and
// `samplesProblem` says why. A piece with nothing to play throws
// Error("nothing-to-play"), one too long Error("too-long").
PreparedAudio prepareAudio(const Project& project, const SampleFetch& fetch);

// Renders it offline as the editor plays it: every press through the reeds
// of its register, the expression curve, the compressor and the limiter,
// 48 kHz stereo; the file in memory. `progress` hears the hundredths done.
Bytes renderAudioFile(const PreparedAudio& audio, const AudioFileSettings& settings,
                      const ProgressReport& progress = {});

// The same, written to `path` block by block as it is rendered (atomically:
// a failure leaves the target as it was), so that the memory it takes does
// not grow with the length of the piece.
void writeAudioFile(const PreparedAudio& audio, const AudioFileSettings& settings, const std::string& path,
                    const ProgressReport& progress = {});

}  // namespace plivora
