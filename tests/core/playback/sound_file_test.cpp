/*
 * Encodes known samples in memory as WAV and FLAC and decodes them again, so that writer and
 * reader are checked against each other. The encoder takes interleaved stereo, while the decoder
 * gives back one value per frame, the mean of both channels. Bit depth is read separately through
 * libsndfile, because decoded values alone do not tell how they were stored. Input that is no
 * sound must end in an Error with a fixed code.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/error.h"
#include "playback/audio_encoding.h"
#include "playback/memory_sound_file.h"
#include "playback/sample_decoder.h"

namespace plivora {
namespace {

// A stereo ramp whose channels differ, so that the decoder's mean shows.
std::vector<float> stereoRamp(int frames) {
    std::vector<float> interleaved;
    for (int f = 0; f < frames; ++f) {
        // The left channel climbs from 0 towards 1 and the right stays at -0.25: frame 2500 of
        // 5000 holds 0.5 and -0.25, whose mean is 0.125.
        interleaved.push_back(static_cast<float>(f) / static_cast<float>(frames));
        interleaved.push_back(-0.25f);
    }
    return interleaved;
}

Bytes encoded(AudioFileFormat format, const std::vector<float>& interleaved, int bits = 16) {
    AudioEncoder encoder(format, 44100, 2, bits);
    // write() counts frames, not floats: 10000 interleaved values are 5000 stereo frames.
    encoder.write(interleaved.data(), static_cast<int>(interleaved.size() / 2));
    return encoder.finish();
}

TEST(SoundFiles, WhatTheEncoderWritesTheDecoderReads) {
    const int frames = 5000;
    std::vector<float> ramp = stereoRamp(frames);
    for (AudioFileFormat format : {AudioFileFormat::Wav, AudioFileFormat::Flac}) {
        DecodedAudio audio = decodeAudio(encoded(format, ramp));
        EXPECT_EQ(audio.sampleRate, 44100);
        EXPECT_EQ(audio.channels, 2);
        ASSERT_EQ(audio.frames.size(), static_cast<std::size_t>(frames));
        for (std::size_t f = 0; f < audio.frames.size(); f += 499)
            EXPECT_NEAR(audio.frames[f], (ramp[2 * f] + ramp[2 * f + 1]) / 2, 1e-4) << f;
    }
}

int bitsOf(const Bytes& file) {
    MemorySoundFile memory{ByteView(file)};
    SF_INFO info{};
    SNDFILE* f = memory.open(SFM_READ, info);
    if (!f) return 0;
    sf_close(f);
    // The mask drops the container type, so WAV and FLAC compare alike; 0 and -1 match no depth
    // that the tests ask for.
    return (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24   ? 24
           : (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? 16
                                                                   : -1;
}

// A level a third of a 16-bit step: plain rounding would turn it into
// silence; dithered, it survives on average, as noise of at most one step
// either way. At 24 bits the same level is kept to within a 24-bit step.
TEST(SoundFiles, SixteenBitsAreDitheredAndTwentyFourKeepTheDetail) {
    struct Case {
        AudioFileFormat format;
        int bits;
    };
    const int frames = 48000;
    const float level = (1.0f / 32768) / 3;
    std::vector<float> quiet(2 * frames, level);
    for (Case c : {Case{AudioFileFormat::Wav, 16}, Case{AudioFileFormat::Flac, 16}, Case{AudioFileFormat::Wav, 24},
                   Case{AudioFileFormat::Flac, 24}}) {
        Bytes file = encoded(c.format, quiet, c.bits);
        EXPECT_EQ(bitsOf(file), c.bits);
        DecodedAudio audio = decodeAudio(file);
        ASSERT_EQ(audio.frames.size(), std::size_t(frames));
        const double step = c.bits == 16 ? 1.0 / 32768 : 1.0 / 8388608;
        double sum = 0, farthest = 0;
        for (float v : audio.frames) {
            sum += v;
            farthest = std::max(farthest, std::abs(double(v) - level));
        }
        EXPECT_NEAR(sum / frames / level, 1.0, 0.1) << c.bits;
        // Dithered 16-bit values of -1, 0 or 1 step lie at most 4/3 of a step from the level of
        // 1/3; a value of 2 steps would be 5/3 away and fail.
        EXPECT_LE(farthest, 1.5 * step) << c.bits;
    }
}

TEST(SoundFiles, BytesThatAreNoSoundAreABadSample) {
    Bytes wav = encoded(AudioFileFormat::Wav, stereoRamp(1000));
    // Twenty bytes cannot hold a RIFF header and a whole format chunk.
    Bytes header(wav.begin(), wav.begin() + 20);
    for (const Bytes& bytes : {Bytes{}, toBytes("not a sound file at all"), header}) {
        try {
            decodeAudio(bytes);
            // Reached when nothing was thrown; without it a decoder that accepted the bytes would
            // pass.
            ADD_FAILURE() << bytes.size() << " bytes decoded";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), "bad-sample") << bytes.size();
        }
    }
}

}  // namespace
}  // namespace plivora
