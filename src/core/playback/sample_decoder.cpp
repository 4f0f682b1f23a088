/*
 * Turns an encoded recording held in memory into one channel of float samples. decodeAudio() opens
 * it through libsndfile, checks the header's rate, channels and frame count, reads it in one call
 * and averages the channels; unusable input ends in fail(), which throws.
 */
#include "playback/sample_decoder.h"

#include <memory>
#include <string>

#include "base/error.h"
#include "playback/memory_sound_file.h"

namespace plivora {

namespace {

[[noreturn]] void fail(const std::string& detail) { throw Error("bad-sample", detail); }

}  // namespace

DecodedAudio decodeAudio(ByteView bytes) {
    MemorySoundFile memory(bytes);
    SF_INFO info{};
    // Declared after memory, so it is closed first, while the reader behind it still exists.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(memory.open(SFM_READ, info), sf_close);
    if (!file) fail(sf_strerror(nullptr));
    if (info.samplerate < 1000 || info.samplerate > 384000) fail("sample rate " + std::to_string(info.samplerate));
    if (info.channels < 1 || info.channels > kMaxSampleChannels) fail(std::to_string(info.channels) + " channels");
    // Checked before the buffer is sized: both caps together allow at most 80 million floats. Zero
    // frames pass here and are refused after the read.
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
