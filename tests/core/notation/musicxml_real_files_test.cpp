// Real arrangements written as MusicXML: every file is valid MusicXML 4.0,
// and reading it back with the program's own reader gives every written
// note at its place, with tied segments joined again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "base/error.h"
#include "base/file_names.h"
#include "io/file_io.h"
#include "notation/musicxml_export.h"
#include "notation/notation_for_project.h"
#include "notation/score_header.h"
#include "open/open_flow.h"
#include "support/musicxml_checks.h"
#include "support/real_music.h"

namespace plivora {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own. The scores it exports stay there, listed in written_,
// until the test body has checked them against the schema in one call; TearDown then deletes the
// folder.
class MusicXmlRealFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here also skips the test body, but GoogleTest still runs TearDown, then with dir_
        // empty.
        if (!fs::exists(testing::musicXmlSchema())) GTEST_SKIP() << "no schema at " << testing::musicXmlSchema();
        // The process id keeps test processes that run at the same time from deleting each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("plivora-musicxml-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Opens the file as the command line does, writes its score and reads it back.
    void exportAndReadBack(const fs::path& file, const InstrumentPtr& instrument) {
        OpenedDocument opened = testing::openAutomatically(file, instrument);
        Notation notation = notationForProject(*opened.project);
        std::string xml = toMusicXml(notation, scoreHeaderFor(*opened.project, "en", opened.name));
        // The notation given to the writer is also the one the read-back is compared with. A
        // mismatch does not stop the function, so the file is still written below and joins the
        // schema check.
        EXPECT_EQ(testing::roundTripProblems(*opened.project, notation, xml), "")
            << file.filename() << " on " << instrument->id;
        // The count so far numbers the files from 0, so two sources arranged for the same
        // instrument do not overwrite each other.
        fs::path out = dir_ / (std::to_string(written_.size()) + "-" + instrument->id + ".musicxml");
        writeFileAtomically(out.string(), asBytes(xml));
        written_.push_back(out);
    }

    fs::path dir_;
    std::vector<fs::path> written_;
};

// One-track tunes, a tune with chords and drums, a two-staff minuet.
std::vector<fs::path> abcTunes(const fs::path& dir) {
    std::vector<fs::path> made;
    for (const char* tune : {"daramud", "araber", "boys"}) {
        fs::path out = dir / (std::string(tune) + ".mid");
        // A tune is listed only when its conversion reports success, so a failure shows as a list
        // shorter than the four the caller demands.
        if (testing::abcToMidi(testing::kAbcExampleFolder / (std::string(tune) + ".abc"), out)) made.push_back(out);
    }
    fs::path minuet = dir / "minuet_in_g.mid";
    if (testing::abcToMidi(fs::path(PLIVORA_TEST_DATA) / "arrange" / "minuet_in_g.abc", minuet)) made.push_back(minuet);
    return made;
}

TEST_F(MusicXmlRealFiles, SongsOfSeveralTracksOnEveryInstrument) {
    std::vector<fs::path> files = testing::bandSongs();
    ASSERT_GE(files.size(), 10u) << "the package planetblupi-music-midi is missing";
    std::vector<fs::path> tunes = abcTunes(dir_);
    ASSERT_EQ(tunes.size(), 4u) << "abc2midi (package abcmidi) could not make the tunes";
    files.insert(files.end(), tunes.begin(), tunes.end());
    for (const fs::path& file : files)
        for (const InstrumentPtr& instrument : builtInInstruments()) exportAndReadBack(file, instrument);
    EXPECT_EQ(testing::schemaFailures(written_), "");
}

TEST_F(MusicXmlRealFiles, TheMusicXmlTestSuite) {
    fs::path corpus = fs::path(PLIVORA_SOURCE_DIR) / ".." / "shared" / "corpus";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        std::string ext = extensionOf(entry.path().filename().string());
        if (entry.is_regular_file() && (ext == "xml" || ext == "musicxml" || ext == "mxl"))
            files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting gives the same order and output names on
    // each run over the same files.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        for (const InstrumentPtr& instrument : builtInInstruments()) {
            // An Error drops just this pair of file and instrument, and written_ grows only for
            // pairs that got through. Other exceptions still fail the test.
            try {
                exportAndReadBack(file, instrument);
            } catch (const Error&) {
                // Files the reader refuses are the reader's tests' concern.
            }
        }
    }
    std::cout << "[ corpus   ] " << written_.size() << " arrangements of " << files.size() << " scores written\n";
    // Keeps the catch above from hiding a mass refusal. For 101 files the integer division gives
    // 303 / 2 = 151, so at least 152 arrangements are needed.
    EXPECT_GT(written_.size(), files.size() * 3 / 2);
    EXPECT_EQ(testing::schemaFailures(written_), "");
}

}  // namespace
}  // namespace plivora
