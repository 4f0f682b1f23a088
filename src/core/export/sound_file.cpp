/*
 * Turns a project into a sound file in two stages. prepareAudio builds the timeline and loads the
 * samples; the two file functions then pass that result block by block through an encoder, into
 * memory or into a file. Both go through one render helper, so they report progress alike.
 */
#include "export/sound_file.h"

#include <algorithm>

#include "base/error.h"
#include "io/file_io.h"
#include "playback/offline_render.h"
#include "playback/sample_zone.h"
#include "player/player_document.h"

namespace plivora {

namespace {

void render(const PreparedAudio& audio, bool room, AudioEncoder& encoder, const ProgressReport& progress) {
    // The piece's own length; the release and the room's tail come after it.
    const double expected = std::max(1.0, audio.timeline.duration * kExportRate);
    double frames = 0;
    std::size_t told = 0;
    renderTimeline(
        audio.timeline, audio.sampler,
        [&](const float* stereo, int count) {
            encoder.write(stereo, count);
            frames += count;
            const auto hundredths = static_cast<std::size_t>(std::min(100.0, 100 * frames / expected));
            // `told` only rises, so a hundredth is reported at most once: at 48 kHz a two-second
            // piece expects 96000 frames, and a block ending at frame 48000 reports 50. The tail
            // stays at 100.
            if (hundredths > told) tellProgress(progress, told = hundredths, 100);
        },
        kExportRate, room);
}

}  // namespace

PreparedAudio prepareAudio(const Project& project, const SampleFetch& fetch) {
    PreparedAudio r;
    r.timeline = buildTimeline(buildPlayerDocument(project).document);
    if (r.timeline.presses.empty())
        throw Error("nothing-to-play", "no note of the piece has a button, so the sound file would be silence");
    // The length is checked before the samples are fetched, so a refused piece costs no loading.
    checkRenderLength(r.timeline);
    r.unheardNotes = notesWithoutButton(project);
    try {
        r.sampler = Sampler::load(accordionZones(), fetch);
    } catch (const Error& e) {
        // Only an Error is absorbed, leaving the sampler null; other exceptions reach the caller.
        r.samplesProblem = e.detail();
    }
    return r;
}

Bytes renderAudioFile(const PreparedAudio& audio, const AudioFileSettings& settings, const ProgressReport& progress) {
    AudioEncoder encoder(settings.format, kExportRate, 2, settings.bits);
    render(audio, settings.room, encoder, progress);
    return encoder.finish();
}

void writeAudioFile(const PreparedAudio& audio, const AudioFileSettings& settings, const std::string& path,
                    const ProgressReport& progress) {
    streamFileAtomically(path, [&](int fd) {
        AudioEncoder encoder(settings.format, kExportRate, 2, settings.bits, fd);
        render(audio, settings.room, encoder, progress);
        // The encoder has to finish before the callback returns, while fd is still in use.
        encoder.finish();
    });
}

}  // namespace plivora
