// Accompany writes a Stradella left hand from a lead sheet's chord symbols and
// arranges the piece again: it is one editing step, so it must be quick.
#include <benchmark/benchmark.h>

#include "edit/accompany.h"
#include "instrument/instrument.h"

namespace plivora {
namespace {

// A lead sheet of `symbols` chord symbols, two to a 4/4 bar, over a melody in quarters.
ProjectPtr leadSheet(int symbols) {
    static const char* kCycle[] = {"C", "Am", "Dm7", "G7", "Cmaj7", "Bm7b5", "E7/G#", "F6", "Fm", "C/E", "D9", "G"};
    Project p;
    p.instrument = builtInInstrument(kButtonAccordionB);
    p.tempo = std::vector<TempoPoint>{{0, 120}};
    p.timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    std::vector<Note> notes;
    std::vector<Label> labels;
    for (int i = 0; i < symbols; ++i) {
        labels.push_back({static_cast<Tick>(i) * 1920, Hand::R, kCycle[i % 12]});
        for (int q = 0; q < 2; ++q) {
            Note n;
            n.id = static_cast<int>(notes.size()) + 1;
            n.tick = static_cast<Tick>(i) * 1920 + q * 960;
            n.dur = 960;
            n.pitch = 67 + (i + q) % 7;
            n.hand = Hand::R;
            notes.push_back(n);
        }
    }
    p.notes = NoteList(std::move(notes));
    p.labels = std::move(labels);
    return std::make_shared<const Project>(std::move(p));
}

void BM_AccompanyAndRearrange(benchmark::State& state) {
    ProjectPtr piece = leadSheet(static_cast<int>(state.range(0)));
    int notes = 0;
    for (auto _ : state) {
        Accompaniment a = accompany(piece, {});
        notes = a.notes;
        benchmark::DoNotOptimize(a.project);
    }
    state.counters["notes"] = notes;
}
BENCHMARK(BM_AccompanyAndRearrange)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
