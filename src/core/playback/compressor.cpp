/*
 * Lowers loud passages block by block: the peak gives a target reduction, which is smoothed over
 * time, raised by a fixed makeup and applied as a gain ramp. Reduction and gain carry over between
 * calls, so one instance must receive a single stream in order. Two channels share one gain, which
 * keeps their balance.
 */
#include "playback/compressor.h"

#include <algorithm>
#include <cmath>

namespace plivora {

namespace {

constexpr double kMakeupShare = 0.6;  // of the reduction a full-scale signal gets
constexpr double kSilenceDb = -120;

}  // namespace

Compressor::Compressor(int sampleRate, CompressorSettings settings) : settings_(settings) {
    double blockSeconds = static_cast<double>(kBlock) / sampleRate;
    attackCoefficient_ = std::exp(-blockSeconds / settings.attack);
    releaseCoefficient_ = std::exp(-blockSeconds / settings.release);
    // For a threshold of -20, a knee of 10 and a ratio of 4, curve(0) is -11.25 dB, so the makeup
    // is 6.75 dB.
    makeupDb_ = -kMakeupShare * curve(0);
}

// Output level for an input level, both in dB. The quadratic knee meets both straight parts
// without a jump.
double Compressor::curve(double x) const {
    const double t = settings_.threshold, k = settings_.knee, r = settings_.ratio;
    if (x <= t) return x;
    if (x < t + k) return x + (1 / r - 1) * (x - t) * (x - t) / (2 * k);
    return t + k * (1 + 1 / r) / 2 + (x - t - k) / r;
}

void Compressor::process(float* samples, int count) { process(samples, nullptr, count); }

void Compressor::process(float* left, float* right, int count) {
    for (int begin = 0; begin < count; begin += kBlock) {
        int n = std::min(kBlock, count - begin);
        float* a = left + begin;
        float* b = right ? right + begin : nullptr;
        float peak = 0;
        for (int i = 0; i < n; ++i) peak = std::max(peak, std::abs(a[i]));
        if (b)
            for (int i = 0; i < n; ++i) peak = std::max(peak, std::abs(b[i]));
        // The floor keeps silence from becoming minus infinity.
        double levelDb = peak > 0 ? std::max(kSilenceDb, 20 * std::log10(static_cast<double>(peak))) : kSilenceDb;
        double target = curve(levelDb) - levelDb;
        // Reductions are negative, so a lower target means more reduction and uses the attack.
        double coefficient = target < reductionDb_ ? attackCoefficient_ : releaseCoefficient_;
        reductionDb_ = target + (reductionDb_ - target) * coefficient;
        float next = static_cast<float>(std::pow(10.0, (reductionDb_ + makeupDb_) / 20));
        // The gain glides across the block towards its new value.
        float step = (next - gain_) / static_cast<float>(n);
        float gain = gain_;
        for (int i = 0; i < n; ++i) {
            gain += step;
            a[i] *= gain;
            if (b) b[i] *= gain;
        }
        gain_ = next;
    }
}

}  // namespace plivora
