/*
 * Turns a project into sound: the player document gives the timeline, a sampler supplies the
 * recordings, and the rendered stereo blocks go straight into an encoder. prepareAudio comes first
 * and raises the piece's own errors and warnings. Its result then goes to renderAudioFile or
 * writeAudioFile, which share render and differ in whether the encoder collects the file in memory
 * or writes it to a descriptor.
 */
#include "app/cli/audio_export.h"

#include <ostream>

#include "app/platform/sample_resources.h"
#include "base/error.h"
#include "editor/derived_data.h"
#include "io/file_io.h"
#include "playback/offline_render.h"

namespace plivora::cli {

namespace {

void render(const PreparedAudio& audio, bool room, AudioEncoder& encoder) {
    renderTimeline(
        audio.timeline, audio.sampler, [&encoder](const float* stereo, int frames) { encoder.write(stereo, frames); },
        kExportRate, room);
}

}  // namespace

PreparedAudio prepareAudio(const Project& project, std::ostream& err) {
    return prepareAudio(project, app::sampleResourceFetch(), err);
}

PreparedAudio prepareAudio(const Project& project, const SampleFetch& fetch, std::ostream& err) {
    PreparedAudio r;
    r.timeline = buildTimeline(buildPlayerDocument(project).document);
    if (r.timeline.presses.empty())
        throw Error("nothing-to-play", "no note of the piece has a button, so the sound file would be silence");
    // Checked before the recordings are loaded, so a refused piece costs no loading.
    checkRenderLength(r.timeline);
    if (std::size_t unheard = notesWithoutButton(project); unheard > 0)
        err << "plivora: warning: " << unheard << " notes have no button and are not heard\n";
    try {
        // On an Error the sampler stays null, which the renderer takes as synthesised voices, so
        // the export goes on.
        r.sampler = Sampler::load(accordionZones(), fetch);
    } catch (const Error& e) {
        err << "plivora: warning: the accordion samples could not be loaded (" << e.detail()
            << "); the export uses the synthesised sound instead\n";
    }
    return r;
}

Bytes renderAudioFile(const PreparedAudio& audio, const AudioFileSettings& settings) {
    AudioEncoder encoder(settings.format, kExportRate, 2, settings.bits);
    render(audio, settings.room, encoder);
    return encoder.finish();
}

void writeAudioFile(const PreparedAudio& audio, const AudioFileSettings& settings, const std::string& path) {
    streamFileAtomically(path, [&](int fd) {
        // The encoder needs the open descriptor, so it lives inside the callback and must finish
        // before the callback returns.
        AudioEncoder encoder(settings.format, kExportRate, 2, settings.bits, fd);
        render(audio, settings.room, encoder);
        encoder.finish();
    });
}

}  // namespace plivora::cli
