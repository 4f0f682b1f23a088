// plivora convert INPUT OUT.musicxml: the score of the arrangement as valid
// MusicXML, written atomically, from any input the command reads.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/cli/cli.h"
#include "io/file_io.h"
#include "notation/musicxml_export.h"
#include "notation/notation_for_project.h"
#include "project/project_file.h"
#include "support/cli_fixture.h"
#include "support/midi_builder.h"
#include "support/musicxml_checks.h"

namespace plivora::cli {
namespace {

namespace fs = std::filesystem;
using plivora::testing::midiFile;
using plivora::testing::MidiTrackBuilder;
using plivora::testing::runCli;

class ConvertToMusicXml : public plivora::testing::CliTest {
protected:
    // Every file written so far is valid MusicXML 4.0 (when the schema is there).
    void expectValid(const std::vector<fs::path>& files) {
        // The schema is optional: where it is missing, the files go unvalidated and a test rests
        // on its other expectations. An empty string from schemaFailures stands for no failures.
        if (fs::exists(plivora::testing::musicXmlSchema())) {
            EXPECT_EQ(plivora::testing::schemaFailures(files), "");
        }
    }
};

// One bar of 3/4 in both hands. The time signature's denominator is a power of two (2 gives 4),
// and 600,000 microseconds a quarter make 60,000,000 / 600,000 = 100 beats a minute. At 480 ticks
// a quarter, the melody's 480 + 960 and the bass's 1440 each fill the three quarters.
Bytes waltzMidi() {
    MidiTrackBuilder conductor, melody, bass;
    conductor.name("Waltz").timeSignature(0, 3, 2).tempo(0, 600000).endOfTrack();
    melody.name("Melody").noteOn(0, 0, 72).noteOff(480, 0, 72).noteOn(0, 0, 76).noteOff(960, 0, 76).endOfTrack();
    bass.name("Bass").noteOn(0, 1, 36).noteOff(1440, 1, 36).endOfTrack();
    return midiFile(1, 480, {conductor, melody, bass});
}

TEST_F(ConvertToMusicXml, WritesTheScoreWithTheGivenTitleAndComposer) {
    std::string output = path("waltz.musicxml");
    auto r = runCli(
        {"convert", write("waltz.mid", waltzMidi()), output, "--title", "Waltz <No. 1> & Coda", "--composer", "Anon"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string xml(asText(readWholeFile(output)));
    // The title holds characters that XML reserves, so it has to come out escaped.
    EXPECT_NE(xml.find("<work-title>Waltz &lt;No. 1&gt; &amp; Coda</work-title>"), std::string::npos);
    EXPECT_NE(xml.find("<creator type=\"composer\">Anon</creator>"), std::string::npos);
    // The tempo is wanted twice: as the printed metronome mark and as the sound element that
    // playback reads.
    EXPECT_NE(xml.find("<per-minute>100</per-minute></metronome></direction-type><staff>1</staff>"
                       "<sound tempo=\"100\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<time><beats>3</beats><beat-type>4</beat-type></time>"), std::string::npos);
    expectValid({output});

    // A project file goes out as it was saved; without a title, the file's name is the title.
    std::string project = path("Little waltz.accproj");
    // The MIDI file has another name than the project, so the title expected below can only come
    // from the project file's name.
    ASSERT_EQ(runCli({"convert", write("w.mid", waltzMidi()), project, "--title", ""}).code, 0);
    std::string again = path("again.musicxml");
    ASSERT_EQ(runCli({"convert", project, again}).code, 0);
    EXPECT_NE(std::string(asText(readWholeFile(again))).find("<work-title>Little waltz</work-title>"),
              std::string::npos);
}

TEST_F(ConvertToMusicXml, AFailureLeavesTheOutputAlone) {
    std::string existing = write("old.musicxml", toBytes("keep me"));
    auto r = runCli({"convert", write("bad.mid", toBytes("hello")), existing});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(readWholeFile(existing), toBytes("keep me"));
    // bad.mid is still there from the run above; this time the output does not exist yet, and the
    // failed run must not create it.
    EXPECT_EQ(runCli({"convert", path("bad.mid"), path("new.musicxml")}).code, 1);
    EXPECT_FALSE(fs::exists(path("new.musicxml")));
}

TEST_F(ConvertToMusicXml, LilyPondScoresReadBack) {
    std::vector<fs::path> written;
    for (const char* name : {"piano_staff", "ties_graces_pickup", "dynamics_fingers"}) {
        std::string ly = std::string(PLIVORA_TEST_DATA) + "/lilypond/" + name + ".ly";
        std::string project = path(std::string(name) + ".accproj");
        auto r = runCli({"convert", ly, project});
        ASSERT_EQ(r.code, 0) << name << ": " << r.err;
        std::string output = path(std::string(name) + ".musicxml");
        ASSERT_EQ(runCli({"convert", project, output}).code, 0) << name;
        // The project is read back from disk, so the score is compared with the same data the
        // second convert started from.
        Project p = readProject(readWholeFile(project));
        std::string xml(asText(readWholeFile(output)));
        EXPECT_EQ(plivora::testing::roundTripProblems(p, notationForProject(p), xml), "") << name;
        written.push_back(output);
    }
    // The outputs are validated together after the loop; a failed ASSERT above ends the test
    // before this point.
    expectValid(written);
}

}  // namespace
}  // namespace plivora::cli
