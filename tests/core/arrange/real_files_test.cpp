// Real music through the open flow on every instrument: every arranged note
// must obey the arrangement's invariants.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/arrange/arrangement_invariants.h"
#include "io/file_io.h"
#include "open/open_flow.h"
#include "support/real_music.h"

namespace plivora {
namespace {

namespace fs = std::filesystem;

// One-track folk tunes, a melody with guitar chords and drums, and a piano
// minuet on two staves, made into MIDI files by abc2midi.
std::vector<fs::path> abcTunes(const fs::path& dir) {
    std::vector<fs::path> sources;
    for (const char* tune : {"daramud", "araber", "coleraine", "baym_rebin", "boys"})
        sources.push_back(testing::kAbcExampleFolder / (std::string(tune) + ".abc"));
    sources.push_back(fs::path(PLIVORA_TEST_DATA) / "arrange" / "minuet_in_g.abc");
    std::vector<fs::path> made;
    for (const fs::path& source : sources) {
        fs::path out = dir / (source.stem().string() + ".mid");
        if (testing::abcToMidi(source, out)) made.push_back(out);
    }
    return made;
}

TEST(RealFiles, EveryArrangedNoteObeysTheInvariants) {
    fs::path dir = fs::temp_directory_path() / ("plivora-real-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<fs::path> files = abcTunes(dir);
    ASSERT_EQ(files.size(), 6u) << "abc2midi (package abcmidi) could not make the tunes";
    std::vector<fs::path> songs = testing::bandSongs();
    ASSERT_GE(songs.size(), 10u) << "the package planetblupi-music-midi is missing";
    files.insert(files.end(), songs.begin(), songs.end());

    for (const fs::path& file : files) {
        for (const auto& instrument : builtInInstruments()) {
            for (LeftSystem system : {LeftSystem::Auto, LeftSystem::Ready}) {
                OpenedDocument opened = testing::openAutomatically(file, instrument, system);
                ASSERT_TRUE(opened.arranged);
                std::vector<std::string> violations = testing::arrangementViolations(*opened.project, *opened.project);
                EXPECT_TRUE(violations.empty())
                    << file.filename() << " on " << instrument->id << ": " << violations.size()
                    << " violations, first: " << (violations.empty() ? "" : violations.front());
            }
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace plivora
