#include "app/cli/audio_export.h"

#include <ostream>

#include "app/platform/sample_resources.h"
#include "base/error.h"
#include "editor/derived_data.h"
#include "playback/offline_render.h"
#include "playback/timeline.h"

namespace plivora::cli {

Bytes renderAudioFile(const Project& project, AudioFileFormat format, std::ostream& err) {
    return renderAudioFile(project, format, app::sampleResourceFetch(), err);
}

Bytes renderAudioFile(const Project& project, AudioFileFormat format, const SampleFetch& fetch, std::ostream& err) {
    PlaybackTimeline timeline = buildTimeline(buildPlayerDocument(project).document);
    std::shared_ptr<const Sampler> sampler;
    try {
        sampler = Sampler::load(accordionZones(), fetch);
    } catch (const Error& e) {
        err << "plivora: warning: the accordion samples could not be loaded (" << e.detail()
            << "); the export uses the synthesised sound instead\n";
    }
    AudioEncoder encoder(format, kExportRate, 2);
    renderTimeline(timeline, sampler, [&encoder](const float* stereo, int frames) { encoder.write(stereo, frames); });
    return encoder.finish();
}

}  // namespace plivora::cli
