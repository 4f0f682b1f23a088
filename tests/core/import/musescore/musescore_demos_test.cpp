// The demo scores of Debian's musescore3-common (tools/install-deps.sh
// installs it): real MuseScore 3 files, .mscx and .mscz, imported and made
// into projects for every built-in instrument.

#include <gtest/gtest.h>

#include "core/arrange/arrangement_invariants.h"

#include <filesystem>

#include "fuzz/fuzz_checks.h"
#include "import/import_file.h"
#include "io/file_io.h"
#include "open/open_flow.h"
#include "project/project_file.h"

namespace plivora {
namespace {

namespace fs = std::filesystem;

// Looks through the demos folder of each /usr/share entry whose name begins with mscore3. The
// result is empty when there is none, and sorted because a directory iterator promises no order.
std::vector<fs::path> demoScores() {
    std::vector<fs::path> files;
    if (!fs::is_directory("/usr/share")) return files;
    for (const auto& dir : fs::directory_iterator("/usr/share")) {
        std::string name = dir.path().filename().string();
        if (!name.starts_with("mscore3") || !fs::is_directory(dir.path() / "demos")) continue;
        for (const auto& file : fs::directory_iterator(dir.path() / "demos")) {
            std::string ext = extensionOf(file.path().filename().string());
            if (ext == "mscx" || ext == "mscz") files.push_back(file.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and let the test run on without files.
#define REQUIRE_DEMOS(files)                                                                               \
    if ((files).empty())                                                                                   \
    GTEST_SKIP() << "no MuseScore 3 demo scores in /usr/share/mscore3*/demos: install the Debian package " \
                    "musescore3-common (tools/install-deps.sh does)"

// The name must match exactly, case included. When two version folders hold the same demo, the
// first path in sorted order is taken.
std::optional<fs::path> demo(const std::vector<fs::path>& files, const std::string& name) {
    for (const fs::path& f : files)
        if (f.filename() == name) return f;
    return std::nullopt;
}

// Runs each demo through two stages: the import alone, then the whole opening of a document for
// each built-in instrument. The first stage's score is the measure for the second, which starts
// again from the same bytes.
TEST(MuseScoreDemos, ImportAndConvertOnEveryInstrument) {
    std::vector<fs::path> files = demoScores();
    REQUIRE_DEMOS(files);
    bool archive = false;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        archive = archive || extensionOf(file.string()) == "mscz";
        Bytes bytes = readWholeFile(file.string());
        ImportedScore score = importFile(file.filename().string(), bytes);
        EXPECT_EQ(fuzz::scoreProblem(score), "");
        EXPECT_GT(score.notes.size(), 100u);
        EXPECT_TRUE(score.title);
        for (const InstrumentPtr& instrument : builtInInstruments()) {
            OpenRequest request;
            request.name = file.filename().string();
            request.bytes = bytes;
            request.instrument = instrument;
            request.hands = HandsChoice::Automatic;
            OpenedDocument document = openDocument(request);
            EXPECT_TRUE(document.arranged);
            // Arranging may add bracketed basses after the imported notes' ids.
            std::size_t imported = 0;
            // Each comparison adds 0 or 1. With 500 imported notes, those with ids 1 to 500 are
            // counted and an added bass with id 501 is not, so the sum shows whether arranging
            // lost an imported note.
            for (const Note& n : document.project->notes) imported += n.id <= static_cast<int>(score.notes.size());
            EXPECT_EQ(imported, score.notes.size());
            EXPECT_EQ(testing::arrangementViolations(*document.project, *document.project), std::vector<std::string>{});
            EXPECT_EQ(document.project->sources.size(), score.sources.size());
            // Writing the project and reading it back must give an equal project, so whatever the
            // arrangement holds has to survive the file format.
            EXPECT_TRUE(readProject(writeProject(*document.project, 0)) == *document.project) << instrument->id;
        }
    }
    // Without this check a set of plain .mscx demos would pass and leave the archive path untried.
    EXPECT_TRUE(archive) << "no .mscz among the demos";
}

// Each block runs only when its demo is found, so a package that lacks one of these files still
// has the others checked.
TEST(MuseScoreDemos, ReadAsAMusicianReadsThem) {
    std::vector<fs::path> files = demoScores();
    REQUIRE_DEMOS(files);
    if (auto path = demo(files, "Brassed_Up.mscx")) {
        ImportedScore s = importFile("Brassed_Up.mscx", readWholeFile(path->string()));
        EXPECT_EQ(s.title, "Brassed Up");
        EXPECT_EQ(s.composer, "James Thistlewood");
        EXPECT_EQ(s.tempoText, "Fast swing");
        // The trumpet writes two flats; the brass sounds in A-flat major.
        EXPECT_EQ(s.keySignatures, (std::vector<KeySignature>{{0, -4}}));
        EXPECT_EQ(s.timeSignatures, (std::vector<TimeSignature>{{0, 2, 2}}));
        ASSERT_EQ(s.sources.size(), 4u);
        EXPECT_EQ(s.sources[0].name, "B♭ Trumpet");
        // 27 measures, D.S. al Coda: measures 1-20, 5-11 and the coda 21-27.
        double end = 0;
        for (const ImportedNote& n : s.notes) end = std::max(end, n.tick + n.dur);
        // The played order has 20 + 7 + 7 = 34 measures, and a 2/2 measure lasts 3840 ticks. The
        // last note must therefore end within the 34th, after tick 126720 and no later than
        // 130560. A missed jump would end the piece at measure 20 or 27.
        EXPECT_GT(end, 33 * 3840.0);
        EXPECT_LE(end, 34 * 3840.0);
        EXPECT_FALSE(s.dynamics->empty());
    }
    if (auto path = demo(files, "Reunion.mscz")) {
        ImportedScore s = importFile("Reunion.mscz", readWholeFile(path->string()));
        EXPECT_EQ(s.title, "Reunion");
        EXPECT_EQ(s.sources.size(), 2u);
        // Key signatures count fifths, with flats negative: -1 is one flat.
        EXPECT_EQ(s.keySignatures->front(), (KeySignature{0, -1}));
    }
    if (auto path = demo(files, "Fugue_1.mscx")) {
        // Four parts, each with linked staves of its excerpt: four sources.
        ImportedScore s = importFile("Fugue_1.mscx", readWholeFile(path->string()));
        EXPECT_EQ(s.sources.size(), 4u);
        EXPECT_EQ(s.title, "Fugue #1");
        EXPECT_EQ(s.composer, "Marc Sabatella");
    }
}

}  // namespace
}  // namespace plivora
