#include <gtest/gtest.h>

#include <sstream>

#include "app/cli/audio_export.h"
#include "io/file_io.h"
#include "playback/sample_decoder.h"
#include "support/cli_fixture.h"
#include "support/midi_builder.h"

namespace plivora::cli {
namespace {

using plivora::testing::midiFile;
using plivora::testing::MidiTrackBuilder;

class AudioExport : public plivora::testing::CliTest {};

// Two bars of a melody at 120 bpm: four seconds.
Bytes melodyMidi() {
    MidiTrackBuilder melody;
    melody.name("Tune");
    for (int pitch : {72, 74, 76, 77, 79, 77, 76, 74}) melody.noteOn(0, 0, pitch).noteOff(480, 0, pitch);
    melody.endOfTrack();
    return midiFile(1, 480, {melody});
}

TEST_F(AudioExport, WavAndFlacAre48kHzStereo) {
    std::string input = write("tune.mid", melodyMidi());
    for (const char* name : {"tune.wav", "tune.flac"}) {
        plivora::testing::CliResult r = plivora::testing::runCli({"convert", input, path(name)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        DecodedAudio audio = decodeAudio(readWholeFile(path(name)));
        EXPECT_EQ(audio.sampleRate, 48000) << name;
        EXPECT_EQ(audio.channels, 2) << name;
        // The piece, plus the end grace in which the last release dies away.
        EXPECT_NEAR(double(audio.frames.size()) / 48000, 4.2, 0.03) << name;
        float peak = 0;
        for (float v : audio.frames) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LT(peak, 1.0f) << name;
    }
}

TEST_F(AudioExport, MissingRecordingsFallBackToTheSynthesisedSound) {
    Project project;
    project.instrument = builtInInstrument(kPianoAccordion);
    Note note;
    note.id = 1;
    note.dur = 960;
    note.hand = Hand::R;
    note.assignment = Assignment{"R-k 60", 1, false};
    project.notes = NoteList(std::vector<Note>{note});
    auto missing = [](const std::string& asset) {
        return SampleFetchResult{":/samples/" + asset + ".flac", false, {}, "No such file"};
    };
    std::ostringstream err;
    Bytes wav = renderAudioFile(project, AudioFileFormat::Wav, missing, err);
    EXPECT_EQ(err.str(),
              "plivora: warning: the accordion samples could not be loaded (sample :/samples/accordion-54.flac: "
              "No such file); the export uses the synthesised sound instead\n");
    DecodedAudio audio = decodeAudio(wav);
    float peak = 0;
    for (float v : audio.frames) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.01f);
}

TEST_F(AudioExport, AFailedExportLeavesTheOutputAlone) {
    std::string output = write("old.wav", toBytes("old"));
    plivora::testing::CliResult r = plivora::testing::runCli({"convert", path("missing.mid"), output});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(asText(readWholeFile(output)), "old");
}

}  // namespace
}  // namespace plivora::cli
