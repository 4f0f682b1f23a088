#include "playback/audio_encoding.h"

#include "base/error.h"
#include "playback/memory_sound_file.h"

namespace plivora {

struct AudioEncoder::State {
    MemorySoundFile file;
    SNDFILE* sndfile = nullptr;
};

std::optional<AudioFileFormat> audioFileFormat(std::string_view extension) {
    if (extension == "wav") return AudioFileFormat::Wav;
    if (extension == "flac") return AudioFileFormat::Flac;
    return std::nullopt;
}

AudioEncoder::AudioEncoder(AudioFileFormat format, int sampleRate, int channels) : state_(std::make_unique<State>()) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = (format == AudioFileFormat::Wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC) | SF_FORMAT_PCM_16;
    state_->sndfile = state_->file.open(SFM_WRITE, info);
    if (!state_->sndfile) throw Error("encode-failed", sf_strerror(nullptr));
    // Samples at full scale become the largest integer rather than wrapping.
    sf_command(state_->sndfile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioEncoder::~AudioEncoder() {
    if (state_ && state_->sndfile) sf_close(state_->sndfile);
}

void AudioEncoder::write(const float* interleaved, int frames) {
    if (!state_->sndfile) throw Error("encode-failed", "the file is already finished");
    if (sf_writef_float(state_->sndfile, interleaved, frames) != frames)
        throw Error("encode-failed", sf_strerror(state_->sndfile));
}

Bytes AudioEncoder::finish() {
    if (state_->sndfile) {
        int status = sf_close(state_->sndfile);
        state_->sndfile = nullptr;
        if (status != 0) throw Error("encode-failed", sf_error_number(status));
    }
    return state_->file.take();
}

}  // namespace plivora
