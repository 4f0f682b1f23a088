// The press score is rebuilt and checked after every edit.
#include <benchmark/benchmark.h>

#include "arrange/arranger.h"
#include "generated_piece.h"
#include "player/player_document.h"

namespace plivora {
namespace {

void BM_BuildAndValidatePlayerDocument(benchmark::State& state) {
    Project arranged = arrange(bench::generatedPiece(kButtonAccordionB, static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(buildPlayerDocument(arranged));
}
BENCHMARK(BM_BuildAndValidatePlayerDocument)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
