/*
 * Runs the export commands against FakePlatform, whose files and dialog answers live in memory.
 * The player and sound exports check the piece before they ask for a path; a failed check ends in
 * a message or in the score info dialog, which can resume the export once confirmed. Platform
 * answers queue up until runPending delivers them, so a test sets its answers, runs the command,
 * drains the queue and then reads the state's message and the platform's records.
 */
#include <gtest/gtest.h>

#include "core/editor/workflows/fake_platform.h"
#include "editor/view_models/dialog_model.h"
#include "editor/workflows/export_commands.h"
#include "editor/workflows/open_workflow.h"
#include "io/zip_archive.h"
#include "support/english_translator.h"
#include "support/midi_builder.h"

namespace plivora {
namespace {

using testing::FakePlatform;

struct Editor {
    Translator translator = testing::englishTranslator();
    EditorState state{translator};
    FakePlatform platform;
    DerivedData derived;
    std::vector<std::string> authors;
    std::function<void()> changed = [] {};

    Editor() {
        testing::MidiTrackBuilder t;
        // Times are deltas: the first note lasts from 0 to 96 and the second from 96 to 192, a
        // quarter each at 96 ticks per quarter.
        t.noteOn(0, 0, 72).noteOff(96, 0, 72).noteOn(0, 0, 74).noteOff(96, 0, 74).endOfTrack();
        platform.files["/m/Song.mid"] = testing::midiFile(0, 96, {t});
        // The read is only queued here; the project exists once runPending has delivered the
        // bytes.
        openPath(state, platform, "/m/Song.mid", {});
        platform.runPending();
    }
};

// A project titled only "Accordion" waits for the score info; once the dialog
// is confirmed the export goes on without asking again.
TEST(ExportCommands, PlayerExportWaitsForTheScoreInfo) {
    Editor e;
    ScoreInfo info = scoreInfoOf(*e.state.project(), "en");
    info.title = "Accordion";
    info.composer = "Anna";
    e.state.applyEdit(applyScoreInfo(e.state.project(), info));
    // The fake copies the answer at the moment the save dialog is shown, so it has to be in place
    // before the export gets that far.
    e.platform.saveAnswer = "/out/Song.accplay";

    exportForPlayerCommand(e.state, e.platform, ExportKind::File, nullptr, e.derived, e.changed);
    e.platform.runPending();
    EXPECT_TRUE(e.state.dialogAs<dialog::ScoreInfo>());
    EXPECT_EQ(e.state.exportAfterInfo(), ExportKind::File);
    EXPECT_TRUE(e.platform.saveDialogs.empty());

    info.title = "Waltz";
    // Stores the info, reports the composer through the callback and resumes the export kept in
    // exportAfterInfo, which now finds a title it accepts.
    confirmScoreInfo(
        e.state, e.platform, info, e.derived, [&](const std::string& a) { e.authors.push_back(a); }, e.changed);
    e.platform.runPending();
    EXPECT_FALSE(e.state.dialogAs<dialog::ScoreInfo>());
    EXPECT_FALSE(e.state.exportAfterInfo());
    EXPECT_EQ(e.authors, std::vector<std::string>{"Anna"});
    ASSERT_EQ(e.platform.saveDialogs.size(), 1u);
    // The suggested name comes from the opened Song.mid, not from the new title Waltz.
    EXPECT_EQ(e.platform.saveDialogs[0].first, "Song.accplay");
    EXPECT_EQ(e.platform.saveDialogs[0].second.name, "Accordion player file");
    EXPECT_EQ(e.state.message(), (Message{MessageKind::Info, "Player file saved"}));
    ZipArchive accplay(e.platform.files.at("/out/Song.accplay"));
    EXPECT_TRUE(accplay.contains("score.json"));
    EXPECT_FALSE(e.state.filePath()) << "exports never set the path";

    // Cancelling the dialog drops the waiting export.
    e.state.applyEdit(applyScoreInfo(e.state.project(), ScoreInfo{"", "", "", "", ""}));
    // The emptied info makes the export wait again, now with the other kind, so a File left over
    // from the first export would show.
    exportForPlayerCommand(e.state, e.platform, ExportKind::Library, nullptr, e.derived, e.changed);
    EXPECT_EQ(e.state.exportAfterInfo(), ExportKind::Library);
    cancelScoreInfo(e.state);
    EXPECT_FALSE(e.state.exportAfterInfo());
    EXPECT_FALSE(e.state.dialogAs<dialog::ScoreInfo>());
}

// The dialog an export opens starts from the piece's own title; one that only
// names the accordion is left for the user to fill.
TEST(ExportCommands, ScoreInfoOpenedByAnExportKeepsThePiecesTitle) {
    Editor e;
    // Pairs of stored title and title shown. Spaces around the instrument's name do not hide it,
    // and the Cyrillic word counts as well.
    const std::pair<std::string, std::string> cases[] = {
        {"Waltz", "Waltz"}, {"", ""}, {" Accordion ", ""}, {"акордеон", ""}};
    for (const auto& [title, shown] : cases) {
        ScoreInfo info = scoreInfoOf(*e.state.project(), "en");
        info.title = title;
        // Without a composer even Waltz is incomplete, so each row reaches the dialog.
        info.composer = "";
        e.state.applyEdit(applyScoreInfo(e.state.project(), info));
        exportForPlayerCommand(e.state, e.platform, ExportKind::File, nullptr, e.derived, e.changed);
        ASSERT_TRUE(e.state.exportAfterInfo()) << title;
        EXPECT_EQ(scoreInfoForDialog(e.state).title, shown) << title;
        cancelScoreInfo(e.state);
    }
}

// The dialog an export opens says what the export still lacks, and refuses
// what the export would refuse.
TEST(ExportCommands, ScoreInfoOpenedByAnExportSaysWhatIsMissing) {
    Editor e;
    struct Case {
        std::string title, composer, hint;
    };
    const Case cases[] = {
        {"Accordion", "Anna",
         "Still needed for the export: Title. “Accordion” only names the instrument: give the piece its own title."},
        {"Waltz", "", "Still needed for the export: Composer."},
        {"", " ", "Still needed for the export: Title, Composer."},
    };
    for (const Case& c : cases) {
        ScoreInfo info = scoreInfoOf(*e.state.project(), "en");
        info.title = c.title;
        info.composer = c.composer;
        e.state.applyEdit(applyScoreInfo(e.state.project(), info));
        // Has to be read before the export runs: the hint is general until an export waits, then
        // it names the missing fields.
        EXPECT_EQ(requiredInfoHint(e.state), "A title and an author are needed to export.") << "no export waits";
        exportForPlayerCommand(e.state, e.platform, ExportKind::File, nullptr, e.derived, e.changed);
        ASSERT_TRUE(e.state.exportAfterInfo()) << c.title;
        EXPECT_EQ(requiredInfoHint(e.state), c.hint) << c.title;
        // Clears the waiting export, which the first check of the next row relies on.
        cancelScoreInfo(e.state);
    }
    // The instrument's name counts as no title whatever its case or outer spaces, and in German
    // too, but just when it is the whole title: Accordion Waltz passes. The composer is the third
    // value.
    EXPECT_EQ(emptyRequiredFields({" accordion ", "", "Anna", "", ""}), std::vector<std::string>{"title"});
    EXPECT_EQ(emptyRequiredFields({"Akkordeon", "", "", "", ""}), (std::vector<std::string>{"title", "composer"}));
    EXPECT_TRUE(emptyRequiredFields({"Accordion Waltz", "", "Anna", "", ""}).empty());
}

// The issue list counts every error; a refused export says how many of them
// block the player file.
TEST(ExportCommands, ARefusedExportSaysWhichErrorsItCounts) {
    Editor e;
    // Edits a copy, because the state's project is shared; applyEdit then makes the copy current.
    auto p = std::make_shared<Project>(*e.state.project());
    // Title and composer are filled in so that the export gets past the score info and reaches the
    // check of the notes.
    p->meta.title = LocalizedName::both("Waltz");
    p->meta.composer = "Anna";
    std::vector<Note> notes(p->notes.begin(), p->notes.end());
    notes[0].assignment = Assignment{"R-r 9-c 9", 1, true};  // no such button
    p->notes = NoteList(notes);
    e.state.applyEdit(p);
    // Needs no runPending: the refusal comes before the platform is asked, so the message is
    // already set.
    exportForPlayerCommand(e.state, e.platform, ExportKind::File, nullptr, e.derived, e.changed);
    EXPECT_EQ(e.state.message(),
              (Message{MessageKind::Error,
                       "Cannot export: 1 of the listed errors blocks the player file. Fix it in the issue list."}));
    EXPECT_TRUE(e.platform.saveDialogs.empty());
}

TEST(ExportCommands, ScoreExportsSaveWhatTheRendererGives) {
    Editor e;
    ProjectPtr before = e.state.project();
    e.platform.saveAnswer = "/out/Song.pdf";
    exportScoreCommand(
        e.state, e.platform, SaveKind::Pdf, [](const Project&, const ProgressReport&) { return toBytes("%PDF"); },
        e.changed);
    e.platform.runPending();
    EXPECT_EQ(e.platform.saveDialogs.back().first, "Song.pdf");
    EXPECT_EQ(e.platform.files.at("/out/Song.pdf"), toBytes("%PDF"));
    EXPECT_EQ(e.state.message(), (Message{MessageKind::Info, "Score saved: Song.pdf"}));

    e.platform.saveAnswer = "/out/Song.musicxml";
    // The return type is spelled out because a lambda that only throws would deduce void. The
    // exception has to end as an error message and not escape from the command or from runPending.
    exportScoreCommand(
        e.state, e.platform, SaveKind::MusicXml,
        [](const Project&, const ProgressReport&) -> Bytes { throw Error("failed", "x"); }, e.changed);
    e.platform.runPending();
    EXPECT_EQ(e.state.message()->kind, MessageKind::Error);
    // Compares pointers: neither the export that worked nor the one that failed may replace the
    // project.
    EXPECT_EQ(e.state.project(), before);
    EXPECT_FALSE(e.state.filePath());
}

// A sound file says how many notes it leaves unheard; a piece with nothing to
// play is refused before the dialog.
TEST(ExportCommands, SoundExportsTellOfNotesWithoutAButton) {
    Editor e;
    auto render = [](const Project&, const ProgressReport&) { return toBytes("RIFF"); };
    e.platform.saveAnswer = "/out/Song.wav";
    exportSoundCommand(e.state, e.platform, SaveKind::Wav, render, e.changed);
    e.platform.runPending();
    ASSERT_EQ(e.platform.saveDialogs.size(), 1u);
    EXPECT_EQ(e.platform.saveDialogs[0].first, "Song.wav");
    EXPECT_EQ(e.platform.saveDialogs[0].second.name, "WAV");
    EXPECT_EQ(e.platform.files.at("/out/Song.wav"), toBytes("RIFF"));
    EXPECT_EQ(e.state.message(), (Message{MessageKind::Info, "Sound saved: Song.wav"}));

    auto p = std::make_shared<Project>(*e.state.project());
    std::vector<Note> notes(p->notes.begin(), p->notes.end());
    // The second note keeps its button, so there is still something to play and the file is saved,
    // with the silent note counted in the message.
    notes[0].assignment.reset();  // no button
    p->notes = NoteList(notes);
    e.state.applyEdit(p);
    e.platform.saveAnswer = "/out/Song.flac";
    exportSoundCommand(e.state, e.platform, SaveKind::Flac, render, e.changed);
    e.platform.runPending();
    EXPECT_EQ(e.platform.saveDialogs.back().second.name, "FLAC");
    EXPECT_EQ(e.state.message(),
              (Message{MessageKind::Info, "Sound saved: Song.flac. 1 note has no button and is not heard."}));

    // The vector still lacks the first note's button from above, so now neither note has one. The
    // edit goes into a new copy because the earlier p was handed to the state.
    notes[1].assignment.reset();
    p = std::make_shared<Project>(*p);
    p->notes = NoteList(notes);
    e.state.applyEdit(p);
    exportSoundCommand(e.state, e.platform, SaveKind::Wav, render, e.changed);
    e.platform.runPending();
    EXPECT_EQ(e.platform.saveDialogs.size(), 2u) << "no dialog for silence";
    EXPECT_EQ(e.state.message()->kind, MessageKind::Error);
    EXPECT_EQ(e.state.message()->text,
              "Nothing to play: no note of the piece has a button, so the sound file would be silent.");
}

}  // namespace
}  // namespace plivora
