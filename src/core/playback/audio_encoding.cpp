/*
 * Quantizes float frames to integers and passes them to libsndfile, which writes WAV or FLAC to
 * memory or to a descriptor. The constructors differ only in that target; write() and finish()
 * then work on the same state. Closing the libsndfile handle is what completes the file, so
 * finish() must come after the last write, and a null handle marks the encoder as finished.
 */
#include "playback/audio_encoding.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/error.h"
#include "playback/memory_sound_file.h"

namespace plivora {

namespace {

constexpr int kChunkFrames = 4096;

SF_INFO fileInfo(AudioFileFormat format, int sampleRate, int channels, int bits) {
    // write() derives its scale and shift from the bit depth, and fileInfo knows a PCM format for
    // these two only.
    if (bits != 16 && bits != 24) throw Error("encode-failed", "sound files have 16 or 24 bits");
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = (format == AudioFileFormat::Wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC) |
                  (bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
    return info;
}

}  // namespace

struct AudioEncoder::State {
    MemorySoundFile file;
    SNDFILE* sndfile = nullptr;
    int channels = 2;
    int bits = 16;
    // Runs on across calls, so splitting the same frames into different blocks does not change the
    // samples.
    TpdfDither dither;
    std::vector<int> chunk;
};

std::optional<AudioFileFormat> audioFileFormat(std::string_view extension) {
    if (extension == "wav") return AudioFileFormat::Wav;
    if (extension == "flac") return AudioFileFormat::Flac;
    return std::nullopt;
}

AudioEncoder::AudioEncoder(AudioFileFormat format, int sampleRate, int channels, int bits)
    : state_(std::make_unique<State>()) {
    SF_INFO info = fileInfo(format, sampleRate, channels, bits);
    state_->sndfile = state_->file.open(SFM_WRITE, info);
    if (!state_->sndfile) throw Error("encode-failed", sf_strerror(nullptr));
    state_->channels = channels;
    state_->bits = bits;
}

AudioEncoder::AudioEncoder(AudioFileFormat format, int sampleRate, int channels, int bits, int fd)
    : state_(std::make_unique<State>()) {
    SF_INFO info = fileInfo(format, sampleRate, channels, bits);
    // SF_FALSE keeps sf_close from closing the caller's descriptor.
    state_->sndfile = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!state_->sndfile) throw Error("encode-failed", sf_strerror(nullptr));
    state_->channels = channels;
    state_->bits = bits;
}

AudioEncoder::~AudioEncoder() {
    // Covers an encoder dropped before finish(). The handle is closed while the memory file it may
    // write to still exists, as members are destroyed after this body.
    if (state_ && state_->sndfile) sf_close(state_->sndfile);
}

// libsndfile takes ints at full 32-bit scale and keeps the top bits, so each
// sample is dithered and rounded to the file's own step first.
void AudioEncoder::write(const float* interleaved, int frames) {
    State& s = *state_;
    if (!s.sndfile) throw Error("encode-failed", "the file is already finished");
    const double scale = s.bits == 16 ? 32768.0 : 8388608.0;
    const double top = scale - 1;
    const int shift = 32 - s.bits;
    s.chunk.resize(static_cast<std::size_t>(kChunkFrames * s.channels));
    for (int done = 0; done < frames;) {
        const int n = std::min(kChunkFrames, frames - done);
        const float* in = interleaved + static_cast<std::ptrdiff_t>(done) * s.channels;
        for (int i = 0; i < n * s.channels; ++i) {
            double q = std::nearbyint(static_cast<double>(in[i]) * scale + s.dither.next());
            // At 16 bits, 0.5 with a dither of 0.3 gives 16384.3, rounds to 16384 and is
            // multiplied by 65536 to fill the top bits. The clamp turns 1.0, which would be 32768,
            // into 32767, so the product fits an int.
            s.chunk[static_cast<std::size_t>(i)] = static_cast<int>(std::clamp(q, -scale, top)) * (1 << shift);
        }
        if (sf_writef_int(s.sndfile, s.chunk.data(), n) != n) throw Error("encode-failed", sf_strerror(s.sndfile));
        done += n;
    }
}

Bytes AudioEncoder::finish() {
    if (state_->sndfile) {
        int status = sf_close(state_->sndfile);
        // Cleared before the throw, so the destructor does not close the handle twice.
        state_->sndfile = nullptr;
        if (status != 0) throw Error("encode-failed", sf_error_number(status));
    }
    return state_->file.take();
}

}  // namespace plivora
