// The notation is rebuilt after every edit and the MusicXML export writes it;
// both must stay well within a frame and grow linearly with the notes.
#include <benchmark/benchmark.h>

#include <map>

#include "arrange/arranger.h"
#include "generated_piece.h"
#include "notation/musicxml_export.h"
#include "notation/notation_for_project.h"
#include "notation/score_header.h"

namespace plivora {
namespace {

using bench::arrangedPiece;

void BM_NotationForProject(benchmark::State& state) {
    const Project& piece = arrangedPiece(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(notationForProject(piece));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NotationForProject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ToMusicXml(benchmark::State& state) {
    const Project& piece = arrangedPiece(static_cast<std::size_t>(state.range(0)));
    Notation notation = notationForProject(piece);
    ScoreHeader header = scoreHeaderFor(piece, "en", "Benchmark");
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string xml = toMusicXml(notation, header);
        bytes = xml.size();
        benchmark::DoNotOptimize(xml);
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ToMusicXml)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
