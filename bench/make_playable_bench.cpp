// "Make playable" on a pedalled piano piece: notes held far longer than a
// hand can hold them, as many MIDI files have them.
#include <benchmark/benchmark.h>

#include "arrange/arranger.h"
#include "editor/workflows/make_playable.h"
#include "support/pedalled_piece.h"

namespace plivora {
namespace {

void BM_MakePlayable(benchmark::State& state) {
    ProjectPtr piece = arrange(std::make_shared<const Project>(
        testing::pedalledPiece(kButtonAccordionB, static_cast<std::size_t>(state.range(0)))));
    PlayableReport report;
    for (auto _ : state) report = makePlayable(piece).report;
    state.counters["errors_before"] = report.errorsBefore;
    state.counters["errors_after"] = report.errorsAfter;
    state.counters["shortened"] = report.shortened;
    state.counters["skipped"] = report.skipped;
}
BENCHMARK(BM_MakePlayable)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
