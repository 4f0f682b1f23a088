/*
 * Checks how files are named, opened and saved, against a fake platform that holds its files in
 * memory. The first two tests call plain functions for filters and names. The other two drive
 * openFile and saveFile, which report through a callback once runPending has let the fake do its
 * work. So each step sets the answer, makes the call, runs what is pending, and only then are the
 * collected outcomes read. An outcome is Done, Cancelled or Failed, and only a failure is checked
 * for an error text.
 */
#include <gtest/gtest.h>

#include "core/editor/workflows/fake_platform.h"
#include "editor/workflows/file_access.h"

namespace plivora {
namespace {

using testing::FakePlatform;

TEST(FileAccess, FiltersAndDefaultNames) {
    EXPECT_EQ(openFilter().name, "MIDI, MusicXML, MuseScore, LilyPond, Accordion project");
    // Vectors compare element by element, so the order of the extensions is fixed here as well as
    // the set.
    EXPECT_EQ(openFilter().extensions,
              (std::vector<std::string>{"mid", "midi", "musicxml", "xml", "mxl", "mscz", "mscx", "ly", "accproj"}));
    EXPECT_EQ(filterFor(SaveKind::Project), (FileFilter{"Accordion project", {"accproj"}}));
    EXPECT_EQ(filterFor(SaveKind::Player), (FileFilter{"Accordion player file", {"accplay"}}));
    EXPECT_EQ(filterFor(SaveKind::MusicXml), (FileFilter{"MusicXML", {"musicxml"}}));
    EXPECT_EQ(filterFor(SaveKind::Pdf), (FileFilter{"PDF", {"pdf"}}));

    // An empty name falls back to a word that depends on the kind: "project", "song", or "score"
    // for both MusicXML and PDF. A given name is kept and only gains the extension.
    EXPECT_EQ(defaultSaveName("", SaveKind::Project), "project.accproj");
    EXPECT_EQ(defaultSaveName("", SaveKind::Player), "song.accplay");
    EXPECT_EQ(defaultSaveName("", SaveKind::MusicXml), "score.musicxml");
    EXPECT_EQ(defaultSaveName("", SaveKind::Pdf), "score.pdf");
    EXPECT_EQ(defaultSaveName("Song", SaveKind::Project), "Song.accproj");
    EXPECT_EQ(defaultSaveName("Song", SaveKind::Pdf), "Song.pdf");
}

TEST(FileAccess, BaseNames) {
    struct Case {
        const char* path;
        const char* base;
    };
    // The cut is made after the last slash or backslash and then before the last dot, so
    // "two.ext.tar" gives "two.ext". A dot in a folder name does not count, and a final dot with
    // nothing after it stays.
    const Case cases[] = {
        {"Song.mid", "Song"},
        {"/home/me/Song.mid", "Song"},
        {"C:\\music\\Song.MID", "Song"},
        {"noextension", "noextension"},
        {"my.folder/readme", "readme"},
        {"two.ext.tar", "two.ext"},
        {"trailing.", "trailing."},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(baseName(c.path), c.base) << c.path;
    EXPECT_EQ(fileNameOf("a/b\\c.mid"), "c.mid");
}

TEST(FileAccess, OpenAsksThenReads) {
    FakePlatform platform;
    platform.files["/music/Song.MID"] = toBytes("bytes");
    platform.failures["/music/locked.mid"] = "Permission denied";
    std::vector<OpenOutcome> outcomes;
    auto record = [&](OpenOutcome o) { outcomes.push_back(std::move(o)); };

    platform.openAnswer = "/music/Song.MID";
    openFile(platform, {openFilter()}, record);
    EXPECT_TRUE(outcomes.empty()) << "answers arrive later, never inside the call";
    platform.runPending();
    // An empty answer stands for a dialog closed without a choice. It is changed only after the
    // earlier request has run, so each request meets the answer meant for it.
    platform.openAnswer.reset();
    openFile(platform, {openFilter()}, record);
    platform.runPending();
    platform.openAnswer = "/music/locked.mid";
    openFile(platform, {openFilter()}, record);
    platform.runPending();

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].status, FileStatus::Done);
    EXPECT_EQ(outcomes[0].file.name, "Song.MID");
    EXPECT_EQ(outcomes[0].file.path, "/music/Song.MID");
    EXPECT_EQ(outcomes[0].file.bytes, toBytes("bytes"));
    EXPECT_EQ(outcomes[1].status, FileStatus::Cancelled);
    EXPECT_EQ(outcomes[2].status, FileStatus::Failed);
    EXPECT_EQ(outcomes[2].error, "Permission denied");
    // Three dialogs but two reads: the cancelled one never reached the disk, while the locked file
    // was tried and failed there.
    EXPECT_EQ(platform.reads, (std::vector<std::string>{"/music/Song.MID", "/music/locked.mid"}));
    EXPECT_EQ(platform.openDialogs[0], std::vector<FileFilter>{openFilter()});
}

TEST(FileAccess, SaveUsesAKnownPathOrAsks) {
    FakePlatform platform;
    platform.failures["/ro/x.accproj"] = "Read-only file system";
    std::vector<SaveOutcome> outcomes;
    auto record = [&](SaveOutcome o) { outcomes.push_back(std::move(o)); };

    // The path argument decides the route: with a value the bytes go straight there, with nullopt
    // the user is asked.
    saveFile(platform, toBytes("one"), "Song.accproj", filterFor(SaveKind::Project), std::string("/known.accproj"),
             record);
    platform.saveAnswer = "/chosen.accproj";
    saveFile(platform, toBytes("two"), "Song.accproj", filterFor(SaveKind::Project), std::nullopt, record);
    platform.runPending();
    platform.saveAnswer.reset();
    saveFile(platform, toBytes("three"), "project.accproj", filterFor(SaveKind::Project), std::nullopt, record);
    platform.runPending();
    // A failed write to a known path ends as Failed and does not fall back to a dialog, which is
    // why two dialogs are counted below for four saves.
    saveFile(platform, toBytes("four"), "x", filterFor(SaveKind::Project), std::string("/ro/x.accproj"), record);
    platform.runPending();

    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[0].status, FileStatus::Done);
    EXPECT_EQ(outcomes[0].path, "/known.accproj");
    EXPECT_EQ(outcomes[1].path, "/chosen.accproj");
    EXPECT_EQ(outcomes[2].status, FileStatus::Cancelled);
    EXPECT_EQ(outcomes[3].status, FileStatus::Failed);
    EXPECT_EQ(outcomes[3].error, "Read-only file system");
    // The known path showed no dialog; the others offered the name and the one filter.
    ASSERT_EQ(platform.saveDialogs.size(), 2u);
    EXPECT_EQ(platform.saveDialogs[0],
              (std::pair<std::string, FileFilter>{"Song.accproj", filterFor(SaveKind::Project)}));
    EXPECT_EQ(platform.files.at("/known.accproj"), toBytes("one"));
    EXPECT_EQ(platform.files.at("/chosen.accproj"), toBytes("two"));
    // The refused write to /ro/x.accproj leaves no entry either, so four saves make two files.
    EXPECT_EQ(platform.files.size(), 2u) << "a cancelled save writes nothing";
}

}  // namespace
}  // namespace plivora
