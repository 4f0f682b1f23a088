#include "playback/sample_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/error.h"

namespace plivora {

namespace {

// libsndfile's virtual I/O over a byte range.
struct MemoryReader {
    ByteView bytes;
    sf_count_t position = 0;
};

sf_count_t ioLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size()); }

sf_count_t ioSeek(sf_count_t offset, int whence, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    sf_count_t base = whence == SEEK_CUR ? r->position : whence == SEEK_END ? ioLength(user) : 0;
    sf_count_t target = base + offset;
    if (target < 0 || target > ioLength(user)) return -1;
    r->position = target;
    return target;
}

sf_count_t ioRead(void* out, sf_count_t count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    sf_count_t n = std::clamp<sf_count_t>(count, 0, ioLength(user) - r->position);
    if (n > 0) std::memcpy(out, r->bytes.data() + r->position, static_cast<std::size_t>(n));
    r->position += n;
    return n;
}

sf_count_t ioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t ioTell(void* user) { return static_cast<MemoryReader*>(user)->position; }

[[noreturn]] void fail(const std::string& detail) { throw Error("bad-sample", detail); }

}  // namespace

DecodedAudio decodeAudio(ByteView bytes) {
    SF_VIRTUAL_IO io{ioLength, ioSeek, ioRead, ioWrite, ioTell};
    MemoryReader reader{bytes, 0};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open_virtual(&io, SFM_READ, &info, &reader), sf_close);
    if (!file) fail(sf_strerror(nullptr));
    if (info.samplerate < 1000 || info.samplerate > 384000) fail("sample rate " + std::to_string(info.samplerate));
    if (info.channels < 1 || info.channels > kMaxSampleChannels) fail(std::to_string(info.channels) + " channels");
    if (info.frames < 0 || info.frames > kMaxSampleFrames) fail(std::to_string(info.frames) + " frames");

    DecodedAudio audio;
    audio.sampleRate = info.samplerate;
    audio.channels = info.channels;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_count_t got = sf_readf_float(file.get(), interleaved.data(), info.frames);
    if (got != info.frames)
        fail("truncated: " + std::to_string(got) + " of " + std::to_string(info.frames) + " frames");
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) fail(sf_strerror(file.get()));
    audio.frames.resize(static_cast<std::size_t>(got));
    for (std::size_t f = 0; f < audio.frames.size(); ++f) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c) sum += interleaved[f * static_cast<std::size_t>(info.channels) + c];
        audio.frames[f] = sum / static_cast<float>(info.channels);
    }
    if (audio.frames.empty()) fail("no frames");
    return audio;
}

}  // namespace plivora
