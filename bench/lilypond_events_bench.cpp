/*
 * Times readLilyPondEvents on one generated text of tab-separated event lines. The text is built
 * on the first call, before the timed loop, and kept in a static that is handed out by reference.
 * The fixed seed makes each run read the same bytes.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "import/lilypond/lilypond_events.h"

namespace plivora {
namespace {

// The events LilyPond writes for a piano piece of 100,000 notes (3.7 MB):
// a slurred melody of eighths over half-note chords, one bar line per bar.
const std::string& hundredThousandNotes() {
    static const std::string text = [] {
        std::mt19937 random(3);
        std::string t =
            "0/1 0/1\tscore\t1\n0/1 0/1\ttime\t4\t4\n0/1 0/1\tstaff\t1\t1\tPiano\t\n0/1 0/1\tstaff\t2\t1\tPiano\t\n";
        int notes = 0;
        // Four eighths bring 4 melody notes and one chord of 3, so 7 notes. After 14285 such
        // groups the count is 99995; the next two eighths add 4 and 1, ending at exactly 100000.
        for (int eighth = 0; notes < 100000; ++eighth) {
            std::string at = std::to_string(eighth) + "/8 0/1\t";
            if (eighth % 8 == 0) t += at + "bar\n";
            t += at + "note\t1\t1\t" + std::to_string(60 + random() % 25) + "\t1/8\t-\t0\n";
            if (eighth % 4 == 0) t += at + "slur\t1\t1\t-1\n";
            if (eighth % 4 == 3) t += at + "slur\t1\t1\t1\n";
            ++notes;
            if (eighth % 4 != 0) continue;
            for (int pitch : {48, 52, 55}) t += at + "note\t2\t2\t" + std::to_string(pitch) + "\t1/2\t-\t0\n";
            notes += 3;
        }
        return t;
    }();
    return text;
}

void BM_ReadLilyPondEvents(benchmark::State& state) {
    const std::string& text = hundredThousandNotes();
    for (auto _ : state) benchmark::DoNotOptimize(readLilyPondEvents(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLilyPondEvents)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
