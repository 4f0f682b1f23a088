/*
 * Exercises the recent files list from both ends: functions that update the stored paths, filter
 * them for the menu and split off a folder, then the open and save commands that report a path
 * once they succeed. The last test runs against a fake platform whose runPending does the queued
 * work, so its log of remembered paths is complete only after that call.
 */
#include "editor/workflows/recent_files.h"

#include <gtest/gtest.h>

#include <set>

#include "core/editor/workflows/fake_platform.h"
#include "editor/workflows/file_commands.h"
#include "editor/workflows/open_workflow.h"
#include "support/english_translator.h"
#include "support/midi_builder.h"

namespace plivora {
namespace {

using Files = std::vector<std::string>;

TEST(RecentFiles, TheLastFileComesFirstOnceAndTheListKeepsTen) {
    struct Case {
        Files before;
        std::string path;
        Files after;
    };
    const Case cases[] = {
        {{}, "/m/a.mid", {"/m/a.mid"}},
        {{"/m/a.mid", "/m/b.mid"}, "/m/b.mid", {"/m/b.mid", "/m/a.mid"}},
        {{"/m/a.mid"}, "", {"/m/a.mid"}},
        {{"/m/A.mid"}, "/m/a.mid", {"/m/a.mid", "/m/A.mid"}},  // file names keep their case
    };
    for (const Case& c : cases) EXPECT_EQ(rememberRecentFile(c.before, c.path), c.after) << c.path;

    Files many;
    // Twelve distinct paths are pushed, 0 to 11; the newest stands first and 0 and 1 fall off the
    // end, which leaves 11 down to 2.
    for (int i = 0; i < 12; ++i) many = rememberRecentFile(many, "/m/" + std::to_string(i) + ".mid");
    ASSERT_EQ(many.size(), kMaxRecentFiles);
    EXPECT_EQ(many.front(), "/m/11.mid");
    EXPECT_EQ(many.back(), "/m/2.mid");
}

TEST(RecentFiles, TheMenuOffersOnlyFilesThatStillExist) {
    const std::set<std::string> onDisk{"/m/a.mid", "/m/c.accproj"};
    auto exists = [&](const std::string& path) { return onDisk.count(path) > 0; };
    EXPECT_EQ(recentFilesToOffer({"/m/gone.mid", "/m/a.mid", "", "/m/a.mid", "/m/c.accproj"}, exists),
              (Files{"/m/a.mid", "/m/c.accproj"}));
    // Duplicates must go before any limit on the count: the second distinct path stands sixteenth,
    // past ten, and is still offered.
    Files stored(15, "/m/a.mid");
    stored.push_back("/m/c.accproj");
    EXPECT_EQ(recentFilesToOffer(stored, exists).size(), 2u);
}

TEST(RecentFiles, FolderOfAPath) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/anna/music/Song.mid", "/home/anna/music"}, {"/Song.mid", "/"}, {"Song.mid", ""}, {"", ""}};
    for (const auto& [path, folder] : cases) EXPECT_EQ(folderOfPath(path), folder) << path;
}

// Files opened, imported and saved as projects are remembered; a file that
// could not be opened, a cancelled dialog and an export are not.
TEST(RecentFiles, OpeningAndSavingRememberTheFile) {
    Translator translator = testing::englishTranslator();
    EditorState state(translator);
    testing::FakePlatform platform;
    testing::MidiTrackBuilder t;
    t.noteOn(0, 0, 72).noteOff(96, 0, 72).endOfTrack();
    platform.files["/m/Song.mid"] = testing::midiFile(0, 96, {t});
    // The header chunk's name is wrong, so the file exists but cannot be parsed as MIDI.
    platform.files["/m/Broken.mid"] = Bytes{'M', 'T', 'h', 'x'};

    openPath(state, platform, "/m/Broken.mid", {});
    openPath(state, platform, "/m/Missing.mid", {});
    platform.openAnswer = std::nullopt;
    openFromDialog(state, platform, [] {});
    platform.runPending();
    EXPECT_TRUE(platform.remembered.empty());

    openPath(state, platform, "/m/Song.mid", {});
    platform.runPending();
    platform.openAnswer = "/m/Song.mid";
    openFromDialog(state, platform, [] {});
    platform.runPending();
    platform.saveAnswer = "/m/Song.accproj";
    saveProject(state, platform, true, [] {});
    platform.runPending();
    // The platform logs each report as it comes; Song.mid stands twice because duplicates are
    // merged by rememberRecentFile, not here.
    EXPECT_EQ(platform.remembered, (Files{"/m/Song.mid", "/m/Song.mid", "/m/Song.accproj"}));
}

}  // namespace
}  // namespace plivora
