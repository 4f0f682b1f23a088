/*
 * Follows the editor's file commands from dialog to opened project and back to disk, with
 * EditorState holding the result and FakePlatform giving the answers. An import with several
 * sources stops at the staves dialog, where previewSources shows a choice without opening it and
 * confirmSources makes it the project. A file with one track skips that dialog. Each platform
 * request needs a runPending before the state shows its outcome. The tests also check that a
 * cancel or a failure leaves the project, the name and the path as they were.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/editor/workflows/fake_platform.h"
#include "editor/state/derived_data.h"
#include "editor/view_models/dialog_model.h"
#include "editor/workflows/file_commands.h"
#include "project/project_file.h"
#include "support/english_translator.h"
#include "support/midi_builder.h"

namespace plivora {
namespace {

using testing::FakePlatform;

// Each track holds one note of 96 ticks: pitch 72 in the melody and 36 in the bass. The tests tell
// the two apart by pitch, so 36 must stay out of the melody.
Bytes twoTracks() {
    testing::MidiTrackBuilder melody, bass;
    melody.name("Melody").noteOn(0, 0, 72).noteOff(96, 0, 72).endOfTrack();
    bass.name("Bass").noteOn(0, 1, 36).noteOff(96, 1, 36).endOfTrack();
    return testing::midiFile(1, 96, {melody, bass});
}

// Eight notes at once high in the melody (made by abc2midi from the .abc
// beside it): too many for one hand, as the arrangement and the player
// file's checks both find.
Bytes clusterOverBass() {
    // Binary mode keeps the bytes from being changed on the way in. A file that cannot be opened
    // gives empty Bytes and no error here, so it shows up only in the checks of the test that uses
    // it.
    std::ifstream in(std::string(PLIVORA_TEST_DATA) + "/editor/cluster_over_bass.mid", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The members are built in the order written, so the translator has to come before the state made
// from it. The callback captures this, so a copied Editor would count its changes in the one it
// was copied from.
struct Editor {
    Translator translator = testing::englishTranslator();
    EditorState state{translator};
    FakePlatform platform;
    int changes = 0;
    std::function<void()> changed = [this] { ++changes; };
};

TEST(FileCommands, OpenAScoreOfSeveralTracksThroughTheStavesDialog) {
    Editor e;
    e.platform.files["/m/Song.mid"] = twoTracks();
    e.platform.openAnswer = "/m/Song.mid";
    openFromDialog(e.state, e.platform, e.changed);
    e.platform.runPending();
    ASSERT_EQ(e.platform.openDialogs.size(), 1u);
    EXPECT_EQ(e.platform.openDialogs[0][0].name, "MIDI, MusicXML, MuseScore, LilyPond, Accordion project");
    ASSERT_TRUE(e.state.dialogAs<dialog::Sources>());
    EXPECT_TRUE(e.state.dialogAs<dialog::Sources>()->importing);
    EXPECT_FALSE(e.state.project()) << "nothing opens before the dialog answers";

    // Cancelled: nothing opens.
    cancelSources(e.state);
    EXPECT_FALSE(e.state.dialogAs<dialog::Sources>());
    EXPECT_FALSE(e.state.project());

    // Confirmed for the piano accordion and free bass, with the bass skipped.
    openFromDialog(e.state, e.platform, e.changed);
    e.platform.runPending();
    // Sources are numbered from zero, so "track:1" is the bass. The melody is not named in the map
    // and is left to the automatic choice.
    SourcesChoice choice{{{"track:1", SourceHand::Skip}}, std::string(kPianoAccordion), LeftSystem::Free, false, true};
    // A preview is handed back to the caller only. The state takes a project when confirmSources
    // is called.
    ProjectPtr preview = previewSources(e.state, choice);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->instrument->id, "piano-accordion");
    confirmSources(e.state, choice);
    ASSERT_TRUE(e.state.project());
    EXPECT_FALSE(e.state.dialogAs<dialog::Sources>());
    EXPECT_EQ(e.state.fileName(), "Song");
    EXPECT_FALSE(e.state.filePath());
    EXPECT_EQ(e.state.instrumentId(), "piano-accordion");
    EXPECT_EQ(e.state.prefs().leftSystem, LeftSystem::Free);
    const Project& p = *e.state.project();
    EXPECT_EQ(p.leftSystem, LeftSystem::Free);
    EXPECT_EQ(p.singleNoteChords, false);
    // This checks both directions: the bass note is skipped and the melody note is not. Skipped
    // notes stay in the project with a mark, which is what lets a later choice bring them back.
    for (const Note& n : p.notes) EXPECT_EQ(n.isSkipped(), n.pitch == 36);
    // Opening starts the history rather than adding to it, so there is nothing to undo yet.
    EXPECT_FALSE(e.state.history().canUndo());

    // "Staves…" on an open project: the choice is one edit.
    e.state.openDialog(dialog::Sources{e.state.project(), false, e.state.fileName()});
    confirmSources(e.state, {{}, "", LeftSystem::Auto, std::nullopt});
    EXPECT_TRUE(e.state.history().canUndo());
    for (const Note& n : e.state.project()->notes) EXPECT_FALSE(n.isSkipped());
}

TEST(DialogModels, SourceRowsShowNotesRangesAndResults) {
    Editor e;
    e.platform.files["/m/Song.mid"] = twoTracks();
    e.platform.openAnswer = "/m/Song.mid";
    openFromDialog(e.state, e.platform, e.changed);
    e.platform.runPending();
    // Confirmed unchanged, the import is still arranged.
    ProjectPtr unchanged = previewSources(e.state, {{}, std::string(kButtonAccordionB), LeftSystem::Auto, {}});
    for (const Note& n : unchanged->notes) EXPECT_TRUE(n.assignment) << n.pitch;
    SourcesChoice choice{{{"track:1", SourceHand::Skip}}, std::string(kButtonAccordionB), LeftSystem::Auto, {}, true};
    ProjectPtr preview = previewSources(e.state, choice);
    std::vector<SourceRow> rows = sourceRows(e.state, *preview, choice.hands);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Melody");
    // The text gives the number of notes, then the lowest and the highest. With a single note both
    // ends are the same, and pitch 72 is written C6.
    EXPECT_EQ(rows[0].notes, "1 · C6–C6");
    // A source without an entry in the choice is shown as Auto. The result column then tells where
    // arranging really put its notes.
    EXPECT_EQ(rows[0].choice, SourceHand::Auto);
    EXPECT_EQ(rows[0].result, "right");
    EXPECT_EQ(rows[1].name, "Bass");
    EXPECT_EQ(rows[1].choice, SourceHand::Skip);
    EXPECT_EQ(rows[1].result, "skipped");
    EXPECT_EQ(previewSummary(e.state, *preview).text, "After arranging: 0 errors, 0 warnings");
}

// The summary counts what the issue list of the opened project shows, the
// player file's checks included.
TEST(DialogModels, PreviewSummaryCountsWhatOpeningShows) {
    Editor e;
    e.platform.files["/m/Cluster.mid"] = clusterOverBass();
    e.platform.openAnswer = "/m/Cluster.mid";
    openFromDialog(e.state, e.platform, e.changed);
    e.platform.runPending();
    ASSERT_TRUE(e.state.dialogAs<dialog::Sources>());
    SourcesChoice choice{{}, std::string(kButtonAccordionB), LeftSystem::Auto, {}, true};
    // The preview is taken while the dialog is still open, since confirming closes it.
    PreviewSummary summary = previewSummary(e.state, *previewSources(e.state, choice));
    confirmSources(e.state, choice);
    ASSERT_TRUE(e.state.project());
    // These counts come from the project as opened, not from the preview, so the two sides of the
    // comparison are worked out separately.
    IssueCounts opened = checkProject(*e.state.project()).counts;
    // Without at least one such error the comparison would also pass for a summary that left the
    // player file's checks out.
    EXPECT_GT(opened.validationErrors, 0) << "the fixture's errors include the player file's";
    EXPECT_EQ(summary.text, "After arranging: " + std::to_string(opened.errors) + " errors, " +
                                std::to_string(opened.warnings) + " warnings");
    // The fixed numbers catch the case where both counts change together and still agree.
    EXPECT_EQ(summary.text, "After arranging: 3 errors, 2 warnings");
    EXPECT_TRUE(summary.hasErrors);
}

TEST(FileCommands, OpenFailuresAndCancelsLeaveTheProject) {
    Editor e;
    e.platform.files["/m/One.mid"] = [] {
        testing::MidiTrackBuilder t;
        t.noteOn(0, 0, 72).noteOff(96, 0, 72).endOfTrack();
        return testing::midiFile(0, 96, {t});
    }();
    e.platform.openAnswer = "/m/One.mid";
    openFromDialog(e.state, e.platform, e.changed);
    e.platform.runPending();
    ProjectPtr opened = e.state.project();
    ASSERT_TRUE(opened) << "one track opens at once";
    EXPECT_EQ(e.state.message()->text, "Opened: 1 note");

    e.platform.openAnswer.reset();
    // The counter is kept from before the call because the first open has already raised it.
    int before = e.changes;
    openFromDialog(e.state, e.platform, e.changed);
    e.platform.runPending();
    EXPECT_EQ(e.changes, before) << "a cancelled dialog shows nothing";

    e.platform.files["/m/Bad.mid"] = toBytes("nonsense");
    // The two fail at different stages: Bad.mid is read but cannot be understood, while
    // Missing.mid is not among the fake's files and fails in the read.
    for (const char* path : {"/m/Bad.mid", "/m/Missing.mid"}) {
        e.platform.openAnswer = path;
        openFromDialog(e.state, e.platform, e.changed);
        e.platform.runPending();
        // Pointers are compared, so the state must still hold the very same project, not an equal
        // copy.
        EXPECT_EQ(e.state.project(), opened);
        EXPECT_EQ(e.state.fileName(), "One");
        EXPECT_EQ(e.state.message()->kind, MessageKind::Error);
    }
}

TEST(FileCommands, SaveAndSaveAs) {
    Editor e;
    e.platform.files["/m/Song.mid"] = twoTracks();
    e.platform.openAnswer = "/m/Song.mid";
    openFromDialog(e.state, e.platform, e.changed);
    e.platform.runPending();
    confirmSources(e.state, {{}, std::string(kButtonAccordionB), LeftSystem::Auto, std::nullopt});

    // The first save of an import asks, offering Song.accproj.
    e.platform.saveAnswer = "/out/Song.accproj";
    // The false means a plain save. It still asks here because an import leaves the state without
    // a file path.
    saveProject(e.state, e.platform, false, e.changed);
    e.platform.runPending();
    ASSERT_EQ(e.platform.saveDialogs.size(), 1u);
    EXPECT_EQ(e.platform.saveDialogs[0].first, "Song.accproj");
    EXPECT_EQ(e.platform.saveDialogs[0].second.name, "Accordion project");
    EXPECT_EQ(e.state.filePath(), "/out/Song.accproj");
    EXPECT_EQ(e.state.message()->text, "Project saved");
    // Reading the written bytes back must give a project equal to the open one, so nothing that
    // the comparison covers may be lost in the file.
    EXPECT_TRUE(readProject(e.platform.files.at("/out/Song.accproj")) == *e.state.project());

    // Save writes back without asking; Save as asks and takes the new name.
    saveProject(e.state, e.platform, false, e.changed);
    e.platform.runPending();
    EXPECT_EQ(e.platform.saveDialogs.size(), 1u);
    e.platform.saveAnswer = "/out/Other.accproj";
    saveProject(e.state, e.platform, true, e.changed);
    e.platform.runPending();
    EXPECT_EQ(e.platform.saveDialogs.size(), 2u);
    EXPECT_EQ(e.state.fileName(), "Other");

    // A failed write keeps the name and the path.
    e.platform.failures["/out/Locked.accproj"] = "Permission denied";
    e.platform.saveAnswer = "/out/Locked.accproj";
    saveProject(e.state, e.platform, true, e.changed);
    e.platform.runPending();
    EXPECT_EQ(e.state.message(), (Message{MessageKind::Error, "Could not save the file."}));
    EXPECT_EQ(e.state.fileName(), "Other");
    EXPECT_EQ(e.state.filePath(), "/out/Other.accproj");
}

}  // namespace
}  // namespace plivora
