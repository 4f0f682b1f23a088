#include "playback/audio_encoding.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "base/error.h"

namespace plivora {

namespace {

// libsndfile's virtual I/O over a growing byte buffer.
struct MemoryFile {
    Bytes bytes;
    sf_count_t position = 0;
};

sf_count_t fileLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t fileSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? fileLength(user) : 0;
    if (base + offset < 0) return -1;
    f->position = base + offset;
    return f->position;
}

sf_count_t fileRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t n = std::clamp<sf_count_t>(fileLength(user) - f->position, 0, count);
    if (n > 0) std::memcpy(out, f->bytes.data() + f->position, static_cast<std::size_t>(n));
    f->position += n;
    return n;
}

sf_count_t fileWrite(const void* data, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    auto end = static_cast<std::size_t>(f->position + count);
    if (end > f->bytes.size()) f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->position, data, static_cast<std::size_t>(count));
    f->position += count;
    return count;
}

sf_count_t fileTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

}  // namespace

struct AudioEncoder::State {
    MemoryFile file;
    SF_VIRTUAL_IO io{fileLength, fileSeek, fileRead, fileWrite, fileTell};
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
    state_->sndfile = sf_open_virtual(&state_->io, SFM_WRITE, &info, &state_->file);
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
    return std::move(state_->file.bytes);
}

}  // namespace plivora
