/*
 * Times saving and loading a project as file bytes held in memory, with no disk involved. One
 * fixed, generated project feeds a round trip and then each direction alone, so a slower round
 * trip can be traced to the writer or the reader. The project is made before each timed loop.
 */
#include <benchmark/benchmark.h>

#include "project/project_file.h"

namespace plivora {
namespace {

// An arranged piece of 10,000 notes: every note with a hand, a button and a
// finger, as a project is saved after arranging.
Project tenThousandNotes() {
    Project p;
    p.meta.title = LocalizedName::both("Benchmark");
    p.instrument = builtInInstrument(kButtonAccordionB);
    p.tempo = std::vector<TempoPoint>{{0, 120}};
    p.timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    p.expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
    p.sources = std::vector<Source>{{"track:1", "Melody", 1, {}, {}}, {"track:2", "Bass", 2, {}, {}}};
    std::vector<Note> notes;
    for (int i = 0; i < 10000; ++i) {
        Note n;
        n.id = i + 1;
        // Integer division puts two notes, one per hand, on each tick: i = 0 and 1 at 0, i = 2 and
        // 3 at 240.
        n.tick = (i / 2) * 240;
        n.dur = 240;
        bool right = i % 2 == 0;
        // Even i is the right hand, so it gets only the even steps 60 to 82; the left gets the odd
        // ones, 37 to 47.
        n.pitch = right ? 60 + i % 24 : 36 + i % 12;
        n.source = {right ? 1 : 2, right ? 0 : 1, {}, {}, {}};
        n.hand = right ? Hand::R : Hand::L;
        n.assignment = Assignment{(right ? "R-r 1-c " : "L-r 3-c ") + std::to_string(i % 12), 1 + i % 5, i % 50 == 0};
        notes.push_back(std::move(n));
    }
    p.notes = NoteList(std::move(notes));
    // The ids name notes that exist, since ids run from 1 to 10000.
    p.issues = std::vector<Issue>{{"too-many-notes", IssueLevel::Error, {5, 6, 7}}};
    return p;
}

void BM_WriteAndReadProject(benchmark::State& state) {
    Project project = tenThousandNotes();
    std::size_t size = 0;
    for (auto _ : state) {
        Bytes bytes = writeProject(project, 0);
        Project back = readProject(bytes);
        size = bytes.size();
        benchmark::DoNotOptimize(back);
    }
    state.counters["file_kB"] = static_cast<double>(size) / 1e3;
}
BENCHMARK(BM_WriteAndReadProject)->Unit(benchmark::kMillisecond);

void BM_WriteProject(benchmark::State& state) {
    Project project = tenThousandNotes();
    for (auto _ : state) benchmark::DoNotOptimize(writeProject(project, 0));
}
BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond);

void BM_ReadProject(benchmark::State& state) {
    // Written once outside the loop, so only reading is timed.
    Bytes bytes = writeProject(tenThousandNotes(), 0);
    for (auto _ : state) benchmark::DoNotOptimize(readProject(bytes));
}
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
