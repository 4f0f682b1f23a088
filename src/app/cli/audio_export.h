#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "io/bytes.h"
#include "playback/audio_encoding.h"
#include "playback/sampler.h"
#include "playback/timeline.h"
#include "project/project.h"

namespace plivora::cli {

struct AudioFileSettings {
    AudioFileFormat format = AudioFileFormat::Wav;
    int bits = 16;      // 16 (dithered) or 24
    bool room = false;  // a small room around the instrument
};

// What a sound file is rendered from.
struct PreparedAudio {
    PlaybackTimeline timeline;
    std::shared_ptr<const Sampler> sampler;  // none: every voice is synthesised
};

// The arrangement's timeline and the recordings. When the recordings cannot
// be loaded, `err` says that the synthesised sound stands in; notes without
// a button are not heard, and `err` says how many. A piece with nothing to
// play throws Error("nothing-to-play"), one too long Error("too-long").
PreparedAudio prepareAudio(const Project& project, std::ostream& err);
PreparedAudio prepareAudio(const Project& project, const SampleFetch& fetch, std::ostream& err);

// Renders it offline as the editor plays it: every press through the reeds
// of its register, the expression curve, the compressor and the limiter,
// 48 kHz stereo; the file in memory.
Bytes renderAudioFile(const PreparedAudio& audio, const AudioFileSettings& settings);

// The same, written to `path` block by block as it is rendered (atomically:
// a failure leaves the target as it was), so that the memory it takes does
// not grow with the length of the piece.
void writeAudioFile(const PreparedAudio& audio, const AudioFileSettings& settings, const std::string& path);

}  // namespace plivora::cli
