#pragma once

namespace plivora {

// The settings every dynamics stage of this kind starts with.
struct CompressorSettings {
    double threshold = -24;  // dB
    double knee = 30;        // dB above the threshold over which the curve bends
    double ratio = 12;
    double attack = 0.003;  // seconds
    double release = 0.25;  // seconds
};

// A feed-forward compressor on a mono bus: the level in dB of each short
// block's peak goes through a soft-knee curve, the gain reduction follows it
// with the attack and release time constants, and a fixed make-up gain lifts
// the result so that a full-scale signal comes out near full scale.
class Compressor {
public:
    Compressor(int sampleRate, CompressorSettings settings = {});

    // In place; never allocates.
    void process(float* samples, int count);
    // Both channels by one gain, from the louder of the two.
    void process(float* left, float* right, int count);

    // The static curve: output level for an input level, both in dB.
    double curve(double inputDb) const;
    double makeupDb() const { return makeupDb_; }
    // The reduction in force now, in dB (0 or negative).
    double reductionDb() const { return reductionDb_; }

private:
    static constexpr int kBlock = 16;  // frames per detection step

    CompressorSettings settings_;
    double attackCoefficient_;
    double releaseCoefficient_;
    double makeupDb_;
    double reductionDb_ = 0;
    float gain_ = 1;
};

}  // namespace plivora
