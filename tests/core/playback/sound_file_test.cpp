#include <gtest/gtest.h>

#include <cmath>

#include "base/error.h"
#include "playback/audio_encoding.h"
#include "playback/sample_decoder.h"

namespace plivora {
namespace {

// A stereo ramp whose channels differ, so that the decoder's mean shows.
std::vector<float> stereoRamp(int frames) {
    std::vector<float> interleaved;
    for (int f = 0; f < frames; ++f) {
        interleaved.push_back(static_cast<float>(f) / static_cast<float>(frames));
        interleaved.push_back(-0.25f);
    }
    return interleaved;
}

Bytes encoded(AudioFileFormat format, const std::vector<float>& interleaved) {
    AudioEncoder encoder(format, 44100, 2);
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

TEST(SoundFiles, BytesThatAreNoSoundAreABadSample) {
    Bytes wav = encoded(AudioFileFormat::Wav, stereoRamp(1000));
    Bytes header(wav.begin(), wav.begin() + 20);
    for (const Bytes& bytes : {Bytes{}, toBytes("not a sound file at all"), header}) {
        try {
            decodeAudio(bytes);
            ADD_FAILURE() << bytes.size() << " bytes decoded";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), "bad-sample") << bytes.size();
        }
    }
}

}  // namespace
}  // namespace plivora
