#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "io/bytes.h"

namespace plivora {

enum class AudioFileFormat { Wav, Flac };

// "wav" or "flac" (the file name's extension), else none.
std::optional<AudioFileFormat> audioFileFormat(std::string_view extension);

// Encodes interleaved float frames into a 16-bit WAV or FLAC file in memory.
class AudioEncoder {
public:
    AudioEncoder(AudioFileFormat format, int sampleRate, int channels);
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    void write(const float* interleaved, int frames);
    // The whole file. The encoder is spent afterwards.
    Bytes finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace plivora
