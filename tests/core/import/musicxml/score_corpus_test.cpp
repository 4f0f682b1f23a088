// Files other people wrote (../shared/corpus, next to the source tree, when
// it is there): every score imports or fails with a typed error, and a
// handful of the MusicXML test suite are checked note by note. Each
// behaviour is also tested on small fixtures; this only adds real files.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "fuzz/fuzz_checks.h"
#include "import/import_file.h"
#include "io/file_io.h"
#include "open/create_project.h"
#include "project/project_file.h"

namespace plivora {
namespace {

namespace fs = std::filesystem;

fs::path corpus() { return fs::path(PLIVORA_SOURCE_DIR) / ".." / "shared" / "corpus"; }

bool isScore(const fs::path& path) {
    std::string ext = extensionOf(path.filename().string());
    return ext == "xml" || ext == "musicxml" || ext == "mxl" || ext == "mscx" || ext == "mscz";
}

TEST(ScoreCorpus, EveryFileImportsOrFailsWithATypedError) {
    if (!fs::is_directory(corpus())) GTEST_SKIP() << "no corpus at " << corpus();
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus()))
        if (entry.is_regular_file() && isScore(entry.path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    int imported = 0;
    std::string failures;
    InstrumentPtr instrument = builtInInstrument(kButtonAccordionB);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        try {
            ImportedScore score = importFile(file.filename().string(), readWholeFile(file.string()));
            EXPECT_EQ(fuzz::scoreProblem(score), "");
            // What convert writes reads back the same.
            Project project = createProject(score, instrument);
            EXPECT_TRUE(readProject(writeProject(project, 0)) == project);
            ++imported;
        } catch (const Error& e) {
            failures += "  " + file.filename().string() + ": " + e.code() + ": " + e.detail() + "\n";
        }
    }
    std::cout << "[ corpus   ] " << imported << " of " << files.size() << " scores imported from "
              << corpus().lexically_normal().string() << "\n"
              << failures;
    RecordProperty("imported", imported);
    RecordProperty("files", static_cast<int>(files.size()));
}

struct Played {
    double tick, dur;
    int pitch;
    friend bool operator==(const Played&, const Played&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Played& n) {
        return o << "{" << n.tick << ", " << n.dur << ", " << n.pitch << "}";
    }
};

std::optional<ImportedScore> suiteFile(const std::string& name) {
    fs::path path = corpus() / "musicxml-testsuite" / name;
    if (!fs::exists(path)) return std::nullopt;
    return importFile(name, readWholeFile(path.string()));
}

std::vector<Played> played(const ImportedScore& s, std::size_t count = SIZE_MAX) {
    std::vector<Played> out;
    for (std::size_t i = 0; i < s.notes.size() && i < count; ++i)
        out.push_back({s.notes[i].tick, s.notes[i].dur, s.notes[i].pitch});
    return out;
}

std::vector<int> pitches(const ImportedScore& s) {
    std::vector<int> out;
    for (const ImportedNote& n : s.notes) out.push_back(n.pitch);
    return out;
}

TEST(ScoreCorpus, TestSuiteScoresReadAsAMusicianReadsThem) {
    if (!fs::is_directory(corpus() / "musicxml-testsuite")) GTEST_SKIP() << "no MusicXML test suite in " << corpus();

    // Repeats with a first and second ending: C |: D | 1. E :| 2. F | G.
    if (auto s = suiteFile("45i-Repeats-WithAlternatives.xml")) {
        EXPECT_EQ(pitches(*s), (std::vector<int>{60, 62, 64, 62, 65, 67}));
        EXPECT_EQ(s->notes.back().tick, 5 * 3840);
    }
    // A measure repeated five times, then nested repeats of three.
    if (auto s = suiteFile("45l-NestedRepeatMultipleTimes.xml")) {
        std::vector<int> expected{60};
        for (int i = 0; i < 5; ++i) expected.insert(expected.end(), {62, 64});
        for (int i = 0; i < 3; ++i) expected.insert(expected.end(), {65, 67, 69, 71});
        expected.push_back(72);
        EXPECT_EQ(pitches(*s), expected);
    }
    // Grace notes played on the beat, each group sharing one written note.
    if (auto s = suiteFile("24a-GraceNotes.xml")) {
        EXPECT_EQ(played(*s, 5), (std::vector<Played>{
                                     {0, 480, 74}, {480, 480, 72}, {960, 120, 76}, {1080, 120, 74}, {1200, 720, 72}}));
        EXPECT_EQ(s->notes[2].origin, s->notes[4].origin);
        EXPECT_EQ(s->notes[2].origin->written, (WrittenNote{960, 960, 72}));
    }
    // Trumpet in B-flat, horn in E-flat and piano all sound the C major scale.
    if (auto s = suiteFile("72a-TransposingInstruments.xml")) {
        ASSERT_EQ(s->notes.size(), 24u);
        const int scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
        for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(s->notes[i].pitch, scale[i / 3]) << i;
        EXPECT_EQ(s->keySignatures, (std::vector<KeySignature>{{0, 0}}));
        EXPECT_EQ(s->sources[0].name, "Trumpet in Bb");
    }
    // Every combination of the three reed ranks of the right hand.
    if (auto s = suiteFile("75a-AccordionRegistrations.xml")) {
        ASSERT_EQ(s->registrations->size(), 20u);
        EXPECT_EQ((*s->registrations)[0], (Registration{0, Hand::R, true, 0, false}));
        EXPECT_EQ((*s->registrations)[6], (Registration{5760, Hand::R, true, 3, false}));
        EXPECT_EQ((*s->registrations)[14], (Registration{13440, Hand::R, true, 3, true}));
        EXPECT_EQ((*s->registrations)[15], (Registration{14400, Hand::R, false, 0, false}));
    }
    if (auto s = suiteFile("71a-Chordnames.xml")) {
        std::vector<std::string> texts;
        for (const Label& l : *s->labels) texts.push_back(l.text);
        // With their added and altered degrees.
        EXPECT_EQ(texts,
                  (std::vector<std::string>{"C", "Cmaj7#11", "B7#5#9", "Ebadd2", "Gm", "D#maj7", "Adim7", "Aaug"}));
        EXPECT_EQ((*s->labels)[7].tick, 7 * 960);
    }
    // A tie across the barline: one note of two whole notes.
    if (auto s = suiteFile("33b-Spanners-Tie.xml")) {
        EXPECT_EQ(played(*s), (std::vector<Played>{{0, 7680, 65}}));
    }
    // A piano's two staves are two sources.
    if (auto s = suiteFile("43a-PianoStaff.xml")) {
        ASSERT_EQ(s->sources.size(), 2u);
        EXPECT_EQ(played(*s), (std::vector<Played>{{0, 3840, 47}, {0, 3840, 65}}));
        EXPECT_EQ(s->notes[0].source.staff, 2);
    }
    // Two voices under slurs; the slurred notes reach the next ones.
    if (auto s = suiteFile("42a-MultiVoice-TwoVoicesOnStaff-Lyrics.xml")) {
        EXPECT_TRUE(s->notes[8].slurStart && s->notes[9].slurStart && s->notes[10].slurEnd && s->notes[11].slurEnd);
        EXPECT_EQ(s->notes[8].dur, 1440);
    }
}

}  // namespace
}  // namespace plivora
