// Every edit re-arranges the piece and joins a 200-step undo history: each
// must be quick, and the history must share what the edits left alone.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "arrange/arranger.h"
#include "edit/editing.h"
#include "editor/state/project_history.h"
#include "generated_piece.h"

namespace plivora {
namespace {

ProjectPtr arrangedPiece(std::size_t count) { return std::make_shared<const Project>(bench::arrangedPiece(count)); }

// One of a round of single-note edits, at spread-out places in the piece.
ProjectPtr editOnce(const ProjectPtr& p, std::size_t step) {
    const Note& note = p->notes[(step * 7919) % p->notes.size()];
    switch (step % 4) {
        case 0:
            return moveNotes(p, {note.id}, 0, step % 8 < 4 ? 1 : -1);
        case 1:
            return moveNotes(p, {note.id}, 240, 0);
        case 2:
            return changeLength(p, {note.id}, 120);
        default:
            return setFinger(p, {note.id}, 1 + static_cast<int>(step % 5));
    }
}

void BM_EditThenRearrange(benchmark::State& state) {
    ProjectPtr p = arrangedPiece(static_cast<std::size_t>(state.range(0)));
    std::size_t step = 0;
    for (auto _ : state) benchmark::DoNotOptimize(editOnce(p, step++));
}
BENCHMARK(BM_EditThenRearrange)->Arg(10000)->Unit(benchmark::kMillisecond);

// Heap in use, from the allocator's own statistics.
double heapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

void BM_HistoryOf200Edits(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ProjectPtr start = arrangedPiece(static_cast<std::size_t>(state.range(0)));
        ProjectHistory history;
        history.reset(start);
        double before = heapMegabytes();
        state.ResumeTiming();
        for (std::size_t step = 0; step < 200; ++step) history.commit(editOnce(history.present(), step));
        state.PauseTiming();
        state.counters["history_MB"] = heapMegabytes() - before;
        state.counters["undo_steps"] = static_cast<double>(history.past().size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HistoryOf200Edits)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
