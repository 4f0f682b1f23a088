#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "io/bytes.h"

namespace plivora {

enum class AudioFileFormat { Wav, Flac };

// "wav" or "flac" (the file name's extension), else none.
std::optional<AudioFileFormat> audioFileFormat(std::string_view extension);

// Triangular (TPDF) dither of one least significant bit: the sum of two
// independent uniform values, so the rounding error is noise independent of
// the signal instead of distortion that follows it. Reproducible: the same
// seed gives the same file.
class TpdfDither {
public:
    explicit TpdfDither(std::uint64_t seed = 0x9E3779B97F4A7C15ull) : state_(seed | 1) {}
    // A value in (-1, 1) least significant bits.
    float next() { return uniform() + uniform() - 1.0f; }

private:
    float uniform() {  // [0, 1), xorshift64*
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<float>((state_ * 0x2545F4914F6CDD1Dull) >> 40) * (1.0f / 16777216.0f);
    }
    std::uint64_t state_;
};

// Encodes interleaved float frames into a 16- or 24-bit WAV or FLAC file,
// in memory or straight into an open file, block by block as they come.
// Each sample is dithered (TPDF) to the file's resolution and rounded.
class AudioEncoder {
public:
    // Into memory; finish() returns the file.
    AudioEncoder(AudioFileFormat format, int sampleRate, int channels, int bits = 16);
    // Into the open, seekable file `fd` (which stays open); finish() returns nothing.
    AudioEncoder(AudioFileFormat format, int sampleRate, int channels, int bits, int fd);
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    void write(const float* interleaved, int frames);
    // Completes the file; in memory, its bytes. The encoder is spent afterwards.
    Bytes finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace plivora
