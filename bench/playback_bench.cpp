// The audio thread's budget, the offline export and the timeline rebuilt
// after every edit.
#include <benchmark/benchmark.h>

#include "arrange/arranger.h"
#include "generated_piece.h"
#include "io/file_io.h"
#include "playback/audio_encoding.h"
#include "playback/offline_render.h"
#include "playback/sampler.h"
#include "playback/timeline.h"
#include "player/player_document.h"

namespace plivora {
namespace {

// The function-local static loads the zones on the first call and hands later calls the same
// shared set, so the sample files are read once per run.
std::shared_ptr<const Sampler> sampler() {
    static auto loaded = Sampler::load(accordionZones(), [](const std::string& asset) {
        SampleFetchResult r;
        r.bytes = readWholeFile(PLIVORA_SOURCE_DIR "/assets/samples/" + asset + ".flac");
        r.ok = true;
        return r;
    });
    return loaded;
}

// The generated piece, arranged, with three reeds in both hands.
const PlayerDocument& threeReedPiece() {
    // Arranging happens once, on the first call; the timeline and export benchmarks share the
    // result. The registers are set before buildPlayerDocument, which sees the project as it
    // stands at that call.
    static const PlayerDocument document = [] {
        Project p = arrange(bench::generatedPiece(kButtonAccordionB, 10000));
        p.registers = RegisterChanges{{{0, "harmonium"}}, {{0, "master"}}};
        return buildPlayerDocument(p).document;
    }();
    return document;
}

// 10 ms of 128 sampled voices sounding at once, on the audio thread.
void BM_RenderVoices(benchmark::State& state) {
    Mixer mixer(48000);
    VoiceSet voices(mixer);
    // Pitches run from 36 to 95 and start over: i = 59 gives 95, i = 60 gives 36 again, and with
    // 128 starts 36 to 43 come a third time.
    for (int i = 0; i < state.range(0); ++i)
        sampler()->start(voices, Hand::R, 36 + i % 60, 0, 1e6, {}, {static_cast<double>(i % 7), 0.1});
    std::vector<float> out(2 * 480);
    // One block is rendered before timing, so work done only for the first block stays out of the
    // figure.
    mixer.render(out.data(), 480);
    for (auto _ : state) {
        mixer.render(out.data(), 480);
        benchmark::DoNotOptimize(out.data());
    }
    // Counted after the loop, so a figure below the number started shows that voices ended while
    // being timed.
    state.counters["voices"] = static_cast<double>(mixer.activeVoices());
}
BENCHMARK(BM_RenderVoices)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_BuildTimeline(benchmark::State& state) {
    const PlayerDocument& document = threeReedPiece();
    for (auto _ : state) benchmark::DoNotOptimize(buildTimeline(document));
    state.counters["presses"] = static_cast<double>(document.score.events.size());
}
BENCHMARK(BM_BuildTimeline)->Unit(benchmark::kMillisecond);

// The whole piece rendered and encoded, as `plivora convert` does.
void exportPiece(benchmark::State& state, AudioFileFormat format) {
    // Built ahead of the loop, so the time covers rendering and encoding only.
    PlaybackTimeline timeline = buildTimeline(threeReedPiece());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A fresh encoder per pass makes each one encode a complete file.
        AudioEncoder encoder(format, kExportRate, 2, 16);
        renderTimeline(timeline, sampler(), [&](const float* stereo, int frames) { encoder.write(stereo, frames); });
        bytes = encoder.finish().size();
    }
    state.counters["piece_seconds"] = timeline.duration;
    // kIsRate divides by the measured time: a piece of 600 s exported twice in 12 s gives 1200 /
    // 12 = 100.
    state.counters["x_real_time"] =
        benchmark::Counter(timeline.duration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}
void BM_ExportWav(benchmark::State& state) { exportPiece(state, AudioFileFormat::Wav); }
void BM_ExportFlac(benchmark::State& state) { exportPiece(state, AudioFileFormat::Flac); }
BENCHMARK(BM_ExportWav)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_ExportFlac)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace plivora
