// The arranger asks the instrument model many questions per note; these
// lookups must stay far below a microsecond.
#include <benchmark/benchmark.h>

#include "instrument/instrument.h"
#include "instrument/instrument_file.h"

namespace plivora {
namespace {

void BM_BuildBuiltIns(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(builtInInstruments());
}
BENCHMARK(BM_BuildBuiltIns);

// Fetches the instrument before the loop, so only the lookup is timed. The pitch climbs from 40 to
// 103 and wraps, which spreads the calls over 64 different pitches instead of repeating one
// answer.
void BM_ButtonsSounding(benchmark::State& state) {
    auto b = builtInInstrument(kButtonAccordionB);
    int pitch = 40;
    for (auto _ : state) {
        benchmark::DoNotOptimize(buttonsSounding(b->rightHand, "main", pitch));
        pitch = pitch == 103 ? 40 : pitch + 1;
    }
}
BENCHMARK(BM_ButtonsSounding);

void BM_SoundOf(benchmark::State& state) {
    auto b = builtInInstrument(kButtonAccordionB);
    for (auto _ : state) benchmark::DoNotOptimize(soundOf(b->leftHand, "ready", "L-r 4-c 11"));
}
BENCHMARK(BM_SoundOf);

void BM_NearestToMiddle(benchmark::State& state) {
    auto b = builtInInstrument(kButtonAccordionB);
    int root = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nearestToMiddle(b->leftHand, "ready", Role::Bass, root));
        // Steps by fifths: 0, 7, 2, 9 and so on. As 7 and 12 share no factor, all twelve roots
        // come up before 0 returns.
        root = (root + 7) % 12;
    }
}
BENCHMARK(BM_NearestToMiddle);

void BM_ResolveInstrument(benchmark::State& state) {
    // Written once outside the loop, so the timing covers resolving the text and not producing it.
    std::string text = writeInstrument(*builtInInstrument(kPianoAccordion));
    for (auto _ : state) benchmark::DoNotOptimize(resolveInstrument(text));
}
BENCHMARK(BM_ResolveInstrument);

}  // namespace
}  // namespace plivora
