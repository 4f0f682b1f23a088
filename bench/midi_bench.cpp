/*
 * Times the reading of a MIDI file twice over the same bytes: the parse alone through readMidi,
 * then the complete path through importFile. The file is generated on first use, before either
 * timed loop, and kept in a static. A fixed seed keeps the input, and so the note count, the same
 * from run to run.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "import/import_file.h"
#include "import/midi/midi_reader.h"
#include "support/midi_builder.h"

namespace plivora {
namespace {

// About 10 MB: a conductor track with a tempo map and 15 instrument tracks
// of melodies and chords, running status, controllers and pitch bends
// between the notes, the last track on the drum channel.
const std::vector<std::uint8_t>& tenMegabyteFile() {
    static const std::vector<std::uint8_t> file = [] {
        std::mt19937 random(7);
        std::vector<testing::MidiTrackBuilder> tracks(16);
        tracks[0].name("Conductor").timeSignature(0, 4, 2);
        // One tempo change per 4/4 bar of 1920 ticks, each between 400000 and 599999 microseconds
        // per quarter, about 150 down to 100 beats a minute.
        for (int bar = 0; bar < 4000; ++bar)
            tracks[0].tempo(bar == 0 ? 0 : 1920, 400000 + static_cast<std::uint32_t>(random() % 200000));
        tracks[0].endOfTrack();
        for (int t = 1; t < 16; ++t) {
            testing::MidiTrackBuilder& track = tracks[static_cast<std::size_t>(t)];
            // Channels count from 0, so 9 is the General MIDI drum channel; track 10 lands on it
            // too.
            int channel = t == 15 ? 9 : t - 1;
            track.name("Track " + std::to_string(t));
            auto status = static_cast<std::uint8_t>(0x90 | channel);
            // Fifteen tracks of 660000 bytes make about 9.9 MB. The size is tested between note
            // groups, so a track ends with its notes released.
            while (track.bytes().size() < 660000) {
                int pitch = 36 + static_cast<int>(random() % 48);
                int voices = 1 + static_cast<int>(random() % 3);
                track.event(static_cast<std::uint32_t>(random() % 240), {status, static_cast<std::uint8_t>(pitch), 90});
                // Further voices leave out the status byte and rely on running status. The highest
                // pitch is 83 + 8 = 91, still a valid data byte.
                for (int v = 1; v < voices; ++v) track.event(0, {static_cast<std::uint8_t>(pitch + 4 * v), 80});
                if (random() % 6 == 0) track.event(0, {static_cast<std::uint8_t>(0xB0 | channel), 7, 100});
                if (random() % 9 == 0) track.event(0, {static_cast<std::uint8_t>(0xE0 | channel), 0, 64});
                // The status is written out again because a controller or bend may have replaced
                // the running one. Velocity 0 turns the note-on into a release.
                track.event(60 + static_cast<std::uint32_t>(random() % 400),
                            {status, static_cast<std::uint8_t>(pitch), 0});
                for (int v = 1; v < voices; ++v) track.event(0, {static_cast<std::uint8_t>(pitch + 4 * v), 0});
            }
            track.endOfTrack();
        }
        return testing::midiFile(1, 480, tracks);
    }();
    return file;
}

void BM_ReadMidi(benchmark::State& state) {
    const auto& file = tenMegabyteFile();
    std::size_t notes = 0;
    for (auto _ : state) {
        MidiFile midi = readMidi(file);
        notes = midi.notes.size();
        benchmark::DoNotOptimize(midi);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_ReadMidi)->Unit(benchmark::kMillisecond);

// The whole import: the parse and the conversion to the score at 960 ticks.
void BM_ImportMidi(benchmark::State& state) {
    const auto& file = tenMegabyteFile();
    for (auto _ : state) {
        ImportedScore score = importFile("song.mid", file);
        benchmark::DoNotOptimize(score);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ImportMidi)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
