// The arranger runs after every edit, so a whole piece must arrange well
// within a frame budget, and the cost must grow linearly with the notes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "arrange/arranger.h"
#include "generated_piece.h"
#include "instrument/instrument.h"
#include "project/project.h"

namespace plivora {
namespace {

using bench::generatedPiece;

void BM_Arrange(benchmark::State& state) {
    Project piece = generatedPiece(kButtonAccordionB, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(arrange(piece));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Arrange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ArrangePiano(benchmark::State& state) {
    Project piece = generatedPiece(kPianoAccordion, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(arrange(piece));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrangePiano)->Arg(10000)->Unit(benchmark::kMillisecond);

// An edit moves one note by a semitone (releasing its button), then the
// arranged project is arranged again, as every edit does.
void BM_RearrangeAfterOneNote(benchmark::State& state) {
    Project arranged = arrange(generatedPiece(kButtonAccordionB, static_cast<std::size_t>(state.range(0))));
    std::size_t middle = arranged.notes.size() / 2;
    int step = 1;
    for (auto _ : state) {
        Project edited = arranged;
        Note note = edited.notes[middle];
        note.pitch += step;
        note.assignment.reset();
        step = -step;
        edited.notes = edited.notes.set(middle, std::move(note));
        arranged = arrange(edited);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RearrangeAfterOneNote)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
