#pragma once

#include <iosfwd>

#include "io/bytes.h"
#include "playback/audio_encoding.h"
#include "playback/sampler.h"
#include "project/project.h"

namespace plivora::cli {

// The arrangement as heard in the editor, rendered offline: every press
// through the reeds of its register, the expression curve and the
// compressor, 48 kHz stereo, 16 bits. When the recordings cannot be loaded,
// every voice is synthesised and `err` says so.
Bytes renderAudioFile(const Project& project, AudioFileFormat format, std::ostream& err);

// The same with the recordings read through `fetch`.
Bytes renderAudioFile(const Project& project, AudioFileFormat format, const SampleFetch& fetch, std::ostream& err);

}  // namespace plivora::cli
