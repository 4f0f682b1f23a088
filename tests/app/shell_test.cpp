// The editor's shell driven as a user would: toolbar buttons, keys and the
// dialogs; the platform's dialogs answered by a fake.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/dialogs/score_info_dialog.h"
#include "app/dialogs/sources_dialog.h"
#include "app/i18n/translations.h"
#include "app/platform/sample_resources.h"
#include "app/shell/dropdown_menu.h"
#include "app/shell/issue_list.h"
#include "app/shell/main_window.h"
#include "app/widgets/segmented_control.h"
#include "base/error.h"
#include "core/editor/workflows/fake_platform.h"
#include "export/musicxml_file.h"
#include "export/sound_file.h"
#include "project/project_file.h"
#include "support/app_look.h"
#include "support/midi_builder.h"

namespace plivora::app {
namespace {

using plivora::testing::FakePlatform;

// Drives the whole editor window with simulated clicks and keys, and checks both the widgets and
// the controller's state behind them. Each test builds its own Shell, which joins a controller, a
// window and a fake platform. Small MIDI songs made in memory go into the fake's files, and the
// path a file dialog returns is set before the click that asks for it. The fake's answers wait
// until settle() runs them. Edits replace the project instead of changing it in place, so
// comparing project pointers shows whether anything happened.
Bytes twoTracks() {
    plivora::testing::MidiTrackBuilder melody, bass;
    melody.name("Melody").noteOn(0, 0, 72).noteOff(96, 0, 72).noteOn(0, 0, 74).noteOff(96, 0, 74).endOfTrack();
    bass.name("Bass").noteOn(0, 1, 36).noteOff(192, 1, 36).endOfTrack();
    return plivora::testing::midiFile(1, 96, {melody, bass});
}

// The editor is declared before the window because the window is built on a reference to it and
// must be destroyed first.
struct Shell {
    EditorController editor{loadTranslations()};
    MainWindow window{editor};
    FakePlatform platform;
    Shell() {
        window.setPlatform(&platform);
        window.show();
    }
    // Looks a widget up by object name and type. A miss is recorded with the name and null is
    // still returned: ASSERT_NE cannot be used in a function that returns a value.
    template <class T>
    T* find(const char* name) {
        T* w = window.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Sends real mouse events, so a disabled button stays unpressed as it would for a user. The
    // name must belong to a QPushButton; lists and other controls go through find().
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    // The waiting platform answers run first, so the events they cause are handled in the same
    // call.
    void settle() {
        platform.runPending();
        QApplication::processEvents();
    }
};

TEST(Shell, ImportThroughTheStavesDialog) {
    Shell s;
    s.platform.files["/m/Song.mid"] = twoTracks();
    s.platform.openAnswer = "/m/Song.mid";
    s.click("openButton");
    s.settle();
    auto* dialog = s.find<SourcesDialog>("sourcesDialog");
    ASSERT_TRUE(dialog->isVisible());
    // The track with 72 and 74 is proposed for the right hand, the one with 36 for the left.
    EXPECT_EQ(s.find<QLabel>("sourceResult0")->text(), "right");
    EXPECT_EQ(s.find<QLabel>("sourceResult1")->text(), "left");

    // Cancel keeps what was there: nothing.
    s.click("sourcesCancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(s.editor.project());

    // The answer and the file are still set from the first round, so the same dialog comes back.
    s.click("openButton");
    s.settle();
    ASSERT_TRUE(dialog->isVisible());
    s.find<SegmentedControl>("sourceChoice1")->button(3)->click();  // Skip the bass
    EXPECT_EQ(s.find<QLabel>("sourceResult1")->text(), "skipped");
    s.click("sourcesConfirm");
    ASSERT_TRUE(s.editor.project());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(s.editor.state().fileName(), "Song");
    // Only the bass track holds pitch 36, so a note must be skipped exactly when it has that
    // pitch; a skipped melody note would fail as well.
    for (const Note& n : s.editor.project()->notes) EXPECT_EQ(n.isSkipped(), n.pitch == 36);
}

// A one-track song: it opens at once.
Bytes oneTrack() {
    // Times count from the event before: 72, 74, 76 and 78 follow each other for 96 ticks each, a
    // quarter note, and the 36 starts at tick 384.
    plivora::testing::MidiTrackBuilder t;
    t.name("Song");
    for (int k = 0; k < 4; ++k) t.noteOn(0, 0, 72 + 2 * k).noteOff(96, 0, 72 + 2 * k);
    t.noteOn(0, 0, 36).noteOff(96, 0, 36).endOfTrack();
    return plivora::testing::midiFile(0, 96, {t});
}

// Leaves the fake with one open dialog and one read on record, which later tests count on. A
// failed ASSERT here leaves only this helper, not the test that called it.
void openSong(Shell& s) {
    s.platform.files["/m/Song.mid"] = oneTrack();
    s.platform.openAnswer = "/m/Song.mid";
    s.click("openButton");
    s.settle();
    ASSERT_TRUE(s.editor.project());
}

// The key goes to the main window and not to the widget in focus, so this exercises the window's
// own key handling. Settling afterwards lets a key that opens or saves a file finish its work.
void key(Shell& s, int code, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(&s.window, static_cast<Qt::Key>(code), mods);
    s.settle();
}

TEST(Shell, CancellingTheStavesDialogKeepsTheOpenProject) {
    Shell s;
    openSong(s);
    // Compared below as a pointer: even an equal copy of the project would fail.
    ProjectPtr before = s.editor.project();
    s.platform.files["/m/Two.mid"] = twoTracks();
    s.platform.openAnswer = "/m/Two.mid";
    s.click("openButton");
    s.settle();
    s.click("sourcesCancel");
    EXPECT_EQ(s.editor.project(), before);
    EXPECT_EQ(s.editor.state().fileName(), "Song");
}

TEST(Shell, SaveSaveAsAndTheDefaultNames) {
    Shell s;
    openSong(s);
    s.platform.saveAnswer = "/out/Song.accproj";
    s.click("saveButton");
    s.settle();
    s.click("saveButton");  // now known: no dialog
    s.settle();
    s.platform.saveAnswer = "/out/Copy.accproj";
    s.click("saveAsButton");
    s.settle();
    // Three saves but two dialogs: the first save asks, the second reuses the known path, and Save
    // as asks again.
    ASSERT_EQ(s.platform.saveDialogs.size(), 2u);
    EXPECT_EQ(s.platform.saveDialogs[0].first, "Song.accproj");
    // The name offered comes from the file as it was before this save, so it is still Song; only
    // afterwards does the piece become Copy.
    EXPECT_EQ(s.platform.saveDialogs[1].first, "Song.accproj");
    EXPECT_EQ(s.editor.state().fileName(), "Copy");
    EXPECT_EQ(s.find<QLabel>("fileName")->text(), "Copy");
    EXPECT_EQ(s.platform.writes,
              (std::vector<std::string>{"/out/Song.accproj", "/out/Song.accproj", "/out/Copy.accproj"}));
    // The other kinds offered for a file named Song.
    for (auto [kind, name] : {std::pair{SaveKind::Player, "Song.accplay"}, std::pair{SaveKind::Pdf, "Song.pdf"},
                              std::pair{SaveKind::MusicXml, "Song.musicxml"}})
        EXPECT_EQ(defaultSaveName("Song", kind), name);
}

TEST(Shell, StandardKeysOpenAndSaveAndTheTitleNamesThePieceAndItsUnsavedChanges) {
    Shell s;
    // Qt delivers shortcuts such as Ctrl+O only in the active window, so the test waits for that
    // before it sends any.
    s.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.window));
    EXPECT_EQ(s.window.windowTitle(), "Plivora");
    s.platform.files["/m/Song.mid"] = oneTrack();
    s.platform.openAnswer = "/m/Song.mid";
    key(s, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(s.editor.project()) << "Ctrl+O opens";
    // Qt replaces the [*] with its mark for unsaved changes while the window is set as modified
    // and hides it otherwise; the title text itself stays the same.
    EXPECT_EQ(s.window.windowTitle(), "Song[*] — Plivora");
    // A digit key sets the finger of the selected notes, so one has to be selected first.
    s.editor.select({s.editor.project()->notes[0].id}, SelectMode::Replace);
    key(s, Qt::Key_3);
    EXPECT_TRUE(s.window.isWindowModified());

    s.platform.saveAnswer = "/out/Song.accproj";
    key(s, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(s.platform.writes, std::vector<std::string>{"/out/Song.accproj"});
    EXPECT_FALSE(s.window.isWindowModified()) << "saved: the mark goes";
    // The note is still selected and already has finger 3, so the key must not count as a change.
    key(s, Qt::Key_3, Qt::NoModifier);  // the same finger: nothing changes
    EXPECT_FALSE(s.window.isWindowModified());
    key(s, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.platform.saveDialogs.size(), 2u) << "Save as always asks";

    // While a dialog waits, the keys leave the piece alone.
    s.click("fingeringButton");
    ASSERT_TRUE(s.editor.state().dialogAs<dialog::Fingering>());
    key(s, Qt::Key_O, Qt::ControlModifier);
    // The one open dialog is from the Ctrl+O at the start; the second Ctrl+O must not add another.
    EXPECT_EQ(s.platform.openDialogs.size(), 1u);
}

TEST(Shell, EnterConfirmsADialogAndEscapeCancelsIt) {
    Shell s;
    s.platform.files["/m/Two.mid"] = twoTracks();
    s.platform.openAnswer = "/m/Two.mid";
    s.click("openButton");
    s.settle();
    ASSERT_TRUE(s.editor.state().dialogAs<dialog::Sources>());
    // The key is sent to the main window, yet the waiting dialog has to take it as its
    // confirmation.
    key(s, Qt::Key_Return);
    EXPECT_FALSE(s.editor.state().dialogAs<dialog::Sources>());
    ASSERT_TRUE(s.editor.project()) << "Enter imports";

    // Escape closes the dialog, and only the dialog: the selection stays.
    const ProjectPtr before = s.editor.project();
    s.editor.select({before->notes[0].id}, SelectMode::Replace);
    s.click("fingeringButton");
    ASSERT_TRUE(s.editor.state().dialogAs<dialog::Fingering>());
    key(s, Qt::Key_Escape);
    EXPECT_FALSE(s.editor.state().dialogAs<dialog::Fingering>());
    EXPECT_EQ(s.editor.project(), before);
    // The first Escape is used up by the dialog; only the second one, below, reaches the
    // selection.
    EXPECT_EQ(s.editor.state().selection().size(), 1u);
    key(s, Qt::Key_Escape);
    EXPECT_TRUE(s.editor.state().selection().empty()) << "without a dialog Escape clears the selection";
}

TEST(Shell, EveryLanguageFitsTheExportMenuAndTheChordPlaceholder) {
    Shell s;
    openSong(s);
    auto* menu = s.find<DropdownMenu>("exportMenu");
    auto* field = s.find<QLineEdit>("labelField");
    for (const char* language : {"de", "fr", "it", "pt-BR", "uk", "es", "pl", "en"}) {
        s.editor.setLanguage(language);
        QApplication::processEvents();
        // The panel has to be open and its events handled before it is measured, as Qt lays a
        // widget out when it is shown.
        menu->open();
        QApplication::processEvents();
        // Only the panel's own buttons are entries; buttons nested deeper are left out.
        for (const QPushButton* entry : menu->panel()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            EXPECT_GE(entry->width(), entry->sizeHint().width()) << language << " " << entry->text().toStdString();
        menu->close();
        // Measured in the field's own font, because the width of the translated text differs by
        // language. The field must have 16 pixels more than the bare text.
        const int placeholder = field->fontMetrics().horizontalAdvance(field->placeholderText());
        EXPECT_GE(field->width(), placeholder + 16) << language;
    }
}

TEST(Shell, KeysUndoRedoAndSetFingers) {
    Shell s;
    openSong(s);
    int id = s.editor.project()->notes[0].id;
    s.editor.select({id}, SelectMode::Replace);
    key(s, Qt::Key_3);
    // Looks the note up by id on each call: every edit puts a new project in place, so a kept
    // reference or index could point into the old one. The note must have an assignment, as it is
    // read unchecked.
    auto finger = [&] { return s.editor.project()->notes[*indexOfNote(*s.editor.project(), id)].assignment->finger; };
    EXPECT_EQ(finger(), 3);
    key(s, Qt::Key_Z, Qt::ControlModifier);
    // One undo empties the history, so the key press made a single step and selecting the note
    // made none.
    EXPECT_FALSE(s.editor.state().history().canUndo());
    key(s, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(finger(), 3);
    key(s, Qt::Key_4, Qt::ControlModifier);  // the system's, not a finger
    EXPECT_EQ(finger(), 3);
    key(s, Qt::Key_Escape);
    EXPECT_TRUE(s.editor.state().selection().empty());
}

TEST(Shell, InstrumentAndLeftHandFromTheToolbar) {
    Shell s;
    openSong(s);
    auto* instrument = s.find<QComboBox>("instrumentList");
    // Setting the index is enough here: the instrument list acts on the change of index itself.
    instrument->setCurrentIndex(instrument->findData(QString(kPianoAccordion.data())));
    EXPECT_EQ(s.editor.project()->instrument->id, "piano-accordion");
    EXPECT_EQ(s.editor.state().instrumentId(), "piano-accordion");
    auto* left = s.find<QComboBox>("leftSystemList");
    int free = left->findData(static_cast<int>(LeftSystem::Free));
    left->setCurrentIndex(free);
    // Qt emits activated only when a user picks an entry, not when code sets the index, so the
    // signal is sent by hand.
    emit left->activated(free);
    EXPECT_EQ(s.editor.project()->leftSystem, LeftSystem::Free);
    // One undo step for each of the two choices; setting the index and then emitting the signal
    // must not count twice.
    EXPECT_EQ(s.editor.state().history().past().size(), 2u);
}

TEST(Shell, ExportForThePlayerThroughTheScoreInfoDialog) {
    Shell s;
    openSong(s);
    // The project in the editor is shared with its history, so the title is set on a copy that is
    // then applied as an edit.
    auto titled = std::make_shared<Project>(*s.editor.project());
    titled->meta.title = LocalizedName::both("Lullaby");
    s.editor.applyEdit(titled);
    s.find<DropdownMenu>("exportMenu")->open();
    s.click("exportFile");
    s.settle();
    auto* dialog = s.find<ScoreInfoDialog>("scoreInfoDialog");
    ASSERT_TRUE(dialog->isVisible());
    auto* title = s.find<QLineEdit>("info_title");
    EXPECT_EQ(title->text(), "Lullaby") << "the piece keeps its title";
    // The title is filled in already, so only the empty composer field may be marked, and the
    // dialog stays open for the user to finish.
    s.click("infoApply");  // no composer: refused
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(s.find<QLineEdit>("info_composer")->property("invalid").toBool());
    EXPECT_FALSE(title->property("invalid").toBool());
    s.find<QLineEdit>("info_composer")->setText("Folk song");
    s.platform.saveAnswer = "/out/Song.accplay";
    s.click("infoApply");
    s.settle();
    EXPECT_FALSE(dialog->isVisible());
    // The refused attempt must not have asked for a file name: the one dialog belongs to the
    // second Apply.
    ASSERT_EQ(s.platform.saveDialogs.size(), 1u);
    EXPECT_EQ(s.platform.saveDialogs[0].first, "Song.accplay");
    EXPECT_EQ(s.editor.state().message()->text, "Player file saved");
    EXPECT_TRUE(s.platform.files.count("/out/Song.accplay"));
    EXPECT_EQ(s.editor.project()->meta.title, LocalizedName::both("Lullaby"));
}

// The upload entry checks the score info first, as the export does, and then
// opens the library dialog instead of saving a file.
TEST(Shell, UploadToTheLibraryChecksTheScoreInfoFirst) {
    Shell s;
    openSong(s);
    s.find<DropdownMenu>("exportMenu")->open();
    EXPECT_EQ(s.find<QPushButton>("exportLibrary")->text(), "Upload to the library (for approval)");
    s.click("exportLibrary");
    s.settle();
    ASSERT_TRUE(s.find<ScoreInfoDialog>("scoreInfoDialog")->isVisible());
    // The library dialog has to wait until the score info is accepted.
    EXPECT_FALSE(s.find<QWidget>("libraryDialog")->isVisible());
    s.find<QLineEdit>("info_title")->setText("Waltz");
    s.find<QLineEdit>("info_composer")->setText("Folk song");
    s.click("infoApply");
    s.settle();
    EXPECT_FALSE(s.find<ScoreInfoDialog>("scoreInfoDialog")->isVisible());
    ASSERT_TRUE(s.find<QWidget>("libraryDialog")->isVisible());
    EXPECT_TRUE(s.platform.saveDialogs.empty()) << "no file is saved";
    // Opening the dialog is not enough to send: the button starts out disabled.
    EXPECT_FALSE(s.find<QPushButton>("librarySend")->isEnabled());
    s.click("libraryCancel");
    EXPECT_FALSE(s.find<QWidget>("libraryDialog")->isVisible());
    EXPECT_FALSE(s.editor.state().dialogAs<dialog::Library>());

    // With the info complete the dialog opens at once.
    s.find<DropdownMenu>("exportMenu")->open();
    // The title and composer entered in the first round are now part of the project, so the score
    // info dialog is passed over.
    s.click("exportLibrary");
    s.settle();
    EXPECT_TRUE(s.find<QWidget>("libraryDialog")->isVisible());
}

TEST(Shell, IssuesSelectTheirNotesAndLabelsComeFromTheField) {
    Shell s;
    openSong(s);
    // Two notes a second apart in the left hand: one chord button cannot hold both.
    ProjectPtr p = s.editor.project();
    auto withIssue = std::make_shared<Project>(*p);
    // The issue is written into the project by hand, naming the two notes, so the test does not
    // depend on the arranger to find one.
    withIssue->issues = std::vector<Issue>{{"too-many-notes", IssueLevel::Error, {p->notes[0].id, p->notes[1].id}}};
    s.editor.applyEdit(withIssue);
    s.settle();
    auto* issues = s.find<IssueView>("issueView");
    // An item view takes its mouse events on the viewport, and visualRect() gives the row in the
    // viewport's coordinates.
    QTest::mouseClick(issues->viewport(), Qt::LeftButton, {},
                      issues->visualRect(issues->model()->index(0, 0)).center());
    EXPECT_EQ(s.editor.state().selection(), (std::set<int>{p->notes[0].id, p->notes[1].id}));

    // The two notes are still selected while the chord is typed. The label lands at tick 0, where
    // the first of them begins.
    auto* field = s.find<QLineEdit>("labelField");
    field->setFocus();
    QTest::keyClicks(field, "Dm7");
    QTest::keyClick(field, Qt::Key_Return);
    s.settle();
    ASSERT_FALSE(s.editor.project()->labels.empty());
    EXPECT_EQ(s.editor.project()->labels->front().text, "Dm7");
    EXPECT_EQ(s.editor.project()->labels->front().tick, 0);
}

// Choosing the register a bar already plays adds no change and no undo step,
// and the list goes back to saying so.
TEST(Shell, ChoosingTheRegisterInForceChangesNothing) {
    Shell s;
    openSong(s);
    ProjectPtr before = s.editor.project();
    // The register list needs a bar to work on, so one is put into the state directly.
    s.editor.update([](EditorState& st) { st.setRegisterBar(RegisterBar{Hand::R, 2}); });
    auto* list = s.find<QComboBox>("registerList");
    ASSERT_EQ(list->currentText(), "No change (Clarinet)");
    ASSERT_EQ(list->itemText(1), "Clarinet");
    // The first entry stands for no change and the second names the same register, so one step
    // down picks what is already in force.
    QTest::keyClick(list, Qt::Key_Down);  // chooses the entry below: Clarinet
    s.settle();
    EXPECT_EQ(s.editor.project(), before);
    EXPECT_TRUE(s.editor.state().history().past().empty());
    // The project stays the same object, so the list has to be reset even though no edit tells it
    // to.
    EXPECT_EQ(list->currentText(), "No change (Clarinet)");
}

// The heading counts every issue, so it says when the list stops at a hundred.
TEST(Shell, TheIssueHeadingSaysWhenOnlyTheFirstHundredAreListed) {
    Shell s;
    openSong(s);
    ProjectPtr song = s.editor.project();
    // The two sides of the limit: with 100 issues all fit and the heading is plain, with 101 one
    // is left out and the heading adds how many are shown.
    const std::pair<std::size_t, QString> cases[] = {{100, "Issues: 100"}, {101, "Issues: 101 · first 100 shown"}};
    for (const auto& [count, heading] : cases) {
        // Each case starts from the song itself, so the issues of the first do not add to those of
        // the second.
        auto many = std::make_shared<Project>(*song);
        many->issues = std::vector<Issue>(count, Issue{"octave-shift", IssueLevel::Warning, {song->notes[0].id}});
        s.editor.applyEdit(many);
        s.settle();
        // Checks the premise: if the song brought issues of its own, both counts would be off.
        ASSERT_EQ(s.editor.derived()->issues.size(), count) << "the song has no issues of its own";
        EXPECT_EQ(s.find<QLabel>("issuesHeading")->text(), heading);
        EXPECT_EQ(s.find<IssueView>("issueView")->model()->rowCount(), 100);
    }
}

// The score menu writes the files the command line writes for the same
// project: the core's MusicXML and sound, byte for byte, and the PDF; the
// message line says what it saved.
TEST(Shell, TheScoreMenuWritesWhatTheCommandLineWrites) {
    Shell s;
    openSong(s);
    // The expected files are made from this very project, so nothing may edit it before the
    // exports below have run.
    const Project& song = *s.editor.project();
    auto sound = [&song](AudioFileFormat format) {
        return renderAudioFile(prepareAudio(song, sampleResourceFetch()), {format});
    };
    struct Case {
        const char* entry;
        std::string file;
        std::optional<Bytes> bytes;  // none: a PDF, dated as it is made
        std::string said;
    };
    // Expected bytes are computed before the first export, by calling the core directly without
    // the window.
    const Case cases[] = {
        {"exportMusicXml", "/m/Song.musicxml", musicXmlFile(song, "Song", "en"), "Score saved: Song.musicxml"},
        {"exportPdf", "/m/Song.pdf", std::nullopt, "Score saved: Song.pdf"},
        {"exportWav", "/m/Song.wav", sound(AudioFileFormat::Wav), "Sound saved: Song.wav"},
        {"exportFlac", "/m/Song.flac", sound(AudioFileFormat::Flac), "Sound saved: Song.flac"},
    };
    for (const Case& c : cases) {
        s.platform.saveAnswer = c.file;
        s.find<DropdownMenu>("exportScoreMenu")->open();
        s.click(c.entry);
        s.settle();
        ASSERT_TRUE(s.platform.files.count(c.file)) << c.entry;
        const Bytes& written = s.platform.files.at(c.file);
        // Two PDFs of the same score differ by their date, so only the signature at the start of
        // the file is compared.
        if (c.bytes)
            EXPECT_TRUE(written == *c.bytes) << c.entry;
        else
            EXPECT_EQ(std::string(written.begin(), written.begin() + 5), "%PDF-") << c.entry;
        EXPECT_EQ(s.find<QLabel>("messageLine")->text().toStdString(), c.said);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor went with the work";
}

// While a file is made the busy cursor shows, the message line says so and
// its bar follows the pages; all of it goes when the work ends, also when it
// fails.
TEST(Shell, LongWorkShowsTheBusyCursorAndItsProgress) {
    Shell s;
    openSong(s);
    // What the widgets show at one step of the work. It is gone again by the time the click
    // returns and settles, so it has to be copied while the work runs.
    struct Seen {
        std::optional<Qt::CursorShape> cursor;
        QString said;
        bool bar = false;
        int value = -1, maximum = -1;
    };
    std::vector<Seen> seen;
    // Connected after the window: what it shows at each step is painted already.
    QObject::connect(&s.editor, &EditorController::workProgressed, &s.window, [&] {
        auto* bar = s.find<QProgressBar>("workProgress");
        auto* line = s.find<QLabel>("messageLine");
        seen.push_back(
            {QApplication::overrideCursor() ? std::optional(QApplication::overrideCursor()->shape()) : std::nullopt,
             line->isVisible() ? line->text() : QString(), bar->isVisible(), bar->value(), bar->maximum()});
    });
    // A tempo near standstill: the sound would last for days and is refused.
    auto endless = std::make_shared<Project>(*s.editor.project());
    // At 0.001 beats a minute a quarter note lasts 60,000 seconds, so the song's five take
    // 300,000, about three and a half days.
    endless->tempo = std::vector<TempoPoint>{{0, 0.001}};
    struct Case {
        const char* entry;
        std::string file;
        bool failing;
        const char* said;
    };
    const Case cases[] = {
        {"exportPdf", "/m/Song.pdf", false, "Score saved: Song.pdf"},
        {"exportWav", "/m/Song.wav", true, "Could not save the file."},
    };
    for (const Case& c : cases) {
        // Applied only now, so the PDF before it is made from the song at its normal tempo.
        if (c.failing) s.editor.applyEdit(endless);
        // Cleared after the edit and before the click, so the steps below belong to this export
        // alone.
        seen.clear();
        s.platform.saveAnswer = c.file;
        s.find<DropdownMenu>("exportScoreMenu")->open();
        s.click(c.entry);
        s.settle();
        ASSERT_FALSE(seen.empty()) << c.entry;
        for (const Seen& step : seen) {
            // A missing cursor is an empty optional, which differs from any shape, so it fails
            // here too.
            EXPECT_EQ(step.cursor, Qt::BusyCursor) << c.entry;
            EXPECT_EQ(step.said, "Working…") << c.entry;
            EXPECT_TRUE(step.bar) << c.entry;
        }
        // A maximum of 0 together with a minimum of 0 is how a QProgressBar shows work of unknown
        // length.
        EXPECT_EQ(seen.front().maximum, 0) << "how far is not known at first";
        // The refused sound never reaches a finished state, so the full bar is expected only of
        // the PDF.
        if (!c.failing) {
            // The song's one page, done.
            EXPECT_EQ(seen.back().maximum, 100);
            EXPECT_EQ(seen.back().value, 100);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.entry;
        EXPECT_FALSE(s.find<QProgressBar>("workProgress")->isVisible()) << c.entry;
        EXPECT_EQ(s.find<QLabel>("messageLine")->text(), c.said) << c.entry;
    }
}

// Opening a file and arranging it show the same, and end with the opened piece.
TEST(Shell, OpeningShowsThatItIsWorking) {
    Shell s;
    std::vector<QString> said;
    // Connected before the song is opened, as the work is over when openSong() returns.
    QObject::connect(&s.editor, &EditorController::workProgressed, &s.window, [&] {
        said.push_back(s.find<QLabel>("messageLine")->text());
        // With no override cursor the arrow stands in, so the check fails with a message where
        // reading the shape would dereference null.
        EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
                  Qt::BusyCursor);
    });
    openSong(s);
    // The exact list also fixes the count: opening this song reports progress once.
    EXPECT_EQ(said, std::vector<QString>{"Working…"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(s.find<QProgressBar>("workProgress")->isVisible());
    EXPECT_NE(s.find<QLabel>("messageLine")->text(), "Working…");
}

// In German the messages are long and wrap: every row is as high as its text,
// and scrolled to the end the panel shows the last row whole.
TEST(Shell, IssueRowsFitTheirTextInGerman) {
    Shell s;
    // The width decides where the messages wrap, so it is fixed before anything is laid out.
    s.window.resize(1280, 800);
    s.editor.setLanguage("de");
    openSong(s);
    ProjectPtr song = s.editor.project();
    auto many = std::make_shared<Project>(*song);
    std::vector<Issue> issues;
    // Twelve rounds of three codes give 36 issues, below the hundred the list shows, so each one
    // has a row. The level alternates by round.
    for (int k = 0; k < 12; ++k)
        for (const char* code : {"reduced", "octave-shift", "no-chord-name"})
            issues.push_back(Issue{code, k % 2 ? IssueLevel::Error : IssueLevel::Warning, {song->notes[0].id}});
    many->issues = issues;
    s.editor.applyEdit(many);
    s.settle();
    auto* view = s.find<IssueView>("issueView");
    const int rows = view->model()->rowCount();
    ASSERT_EQ(rows, 36);
    const QFontMetrics metrics(view->font());
    // The text column is what the delegate leaves of the row: the viewport less the padding on
    // both sides, the position column and the gap between the two.
    const int textWidth =
        view->viewport()->width() - 2 * IssueDelegate::kPadX - IssueDelegate::kAtWidth - IssueDelegate::kGap;
    int wrapped = 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        const QRect rect = view->visualRect(index);
        // The message as Qt lays it out in the text column of the row.
        const QRect text =
            metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, index.data().toString());
        EXPECT_GE(rect.height(), text.height() + 2 * IssueDelegate::kPadY) << "row " << row;
        // Two line heights or more mean the message wrapped. The count guards against a panel so
        // wide that no row puts the wrapping to the test.
        if (text.height() >= 2 * metrics.lineSpacing()) ++wrapped;
        if (row > 0) {
            EXPECT_GE(rect.top(), view->visualRect(view->model()->index(row - 1, 0)).bottom()) << "rows overlap";
        }
        // The list does not scroll by itself; it grows to its full height and the panel around it
        // scrolls.
        EXPECT_LE(rect.bottom(), view->viewport()->height()) << "the list is as high as its rows";
    }
    EXPECT_GT(wrapped, 0) << "the panel is narrow enough for the German messages to wrap";

    auto* panel = s.find<QScrollArea>("selectionPanel");
    panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QRect last = view->visualRect(view->model()->index(rows - 1, 0));
    // The row's rectangle is in the list's coordinates, so it is carried over to the panel's
    // viewport, the part a user really sees.
    const QRect shown(view->viewport()->mapTo(panel->viewport(), last.topLeft()), last.size());
    EXPECT_TRUE(panel->viewport()->rect().contains(shown)) << "the last row is whole on screen";
}

TEST(Shell, TheToolbarFitsTwoRowsAt1280PixelsInEnglishAndGerman) {
    // Declared before the shell, so the look is in place when the window is built and outlasts it.
    const plivora::testing::AppLook look;  // the sizes are those of the real look
    Shell s;
    s.window.resize(1280, 800);
    openSong(s);
    auto* toolbar = s.find<QFrame>("toolbar");
    const char* const shown[] = {
        "openButton",   "recentButton",   "saveButton",      "saveAsButton",       "exportMenu",      "exportScoreMenu",
        "undoButton",   "redoButton",     "rearrangeButton", "makePlayableButton", "arrangementMenu", "instrumentList",
        "variantsMenu", "leftSystemList", "chordNotesList",  "displayMenu",        "languageList"};
    // The rarer ones, each in the menu that holds it.
    const std::pair<const char*, const char*> inMenus[] = {{"arrangementMenu", "stavesButton"},
                                                           {"arrangementMenu", "fingeringButton"},
                                                           {"arrangementMenu", "accompanyButton"},
                                                           {"arrangementMenu", "infoButton"},
                                                           {"displayMenu", "viewList"},
                                                           {"displayMenu", "namesList"},
                                                           {"displayMenu", "chordsList"},
                                                           {"displayMenu", "octavesList"}};
    for (const char* language : {"en", "de"}) {
        s.editor.setLanguage(language);
        // The groups lay out again, then the toolbar, over a few rounds of events.
        const bool settled = QTest::qWaitFor(
            [&] {
                // A control not found counts as not settled, so a wrong name ends in the timeout
                // and not in a crash.
                return std::all_of(std::begin(shown), std::end(shown), [&](const char* name) {
                    const auto* control = toolbar->findChild<QWidget*>(name);
                    return control && control->width() >= control->sizeHint().width();
                });
            },
            5000);
        EXPECT_TRUE(settled) << language << ": every control has the width its text needs";
        // A window whose contents need more room can be forced wider than asked, and then
        // everything would fit without proving anything.
        ASSERT_EQ(s.window.width(), 1280);
        // Rows by their controls: one that overlaps a row's height stands in it.
        std::vector<std::pair<int, int>> rows;
        int controlHeight = 0;
        for (const char* name : shown) {
            auto* control = s.find<QWidget>(name);
            ASSERT_TRUE(control);
            EXPECT_TRUE(control->isVisible()) << language << " " << name;
            const QRect at(control->mapTo(toolbar, QPoint(0, 0)), control->size());
            EXPECT_TRUE(toolbar->rect().contains(at)) << language << " " << name << " is whole on screen";
            EXPECT_GE(at.width(), control->sizeHint().width()) << language << " " << name;
            // A row keeps the top and bottom of its first control. If that one spans 4 to 31, a
            // control from 8 to 27 joins it, while one from 40 to 67 starts a second row.
            auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](auto r) { return at.top() <= r.second && at.bottom() >= r.first; });
            if (row == rows.end()) rows.emplace_back(at.top(), at.bottom());
            controlHeight = std::max(controlHeight, at.height());
        }
        EXPECT_LE(rows.size(), 2u) << language << ": the commands stand in two rows";
        // Catches empty space as well as a third row: with a tallest control of 30 pixels the
        // toolbar must stay below 90.
        EXPECT_LT(toolbar->height(), 3 * controlHeight) << language << ": the toolbar is two rows high";
        for (const auto& [menuName, name] : inMenus) {
            auto* menu = s.find<DropdownMenu>(menuName);
            // The entries are only visible and laid out while their menu is open, so each check
            // opens the menu and closes it again.
            menu->open();
            QApplication::processEvents();
            auto* entry = s.find<QWidget>(name);
            EXPECT_TRUE(entry->isVisible()) << language << " " << name;
            EXPECT_GE(entry->width(), entry->sizeHint().width()) << language << " " << name;
            // A list shows its current value but not what it is for, so it needs a visible label,
            // tied to it as its buddy. A button carries its own text.
            if (qobject_cast<QComboBox*>(entry)) {
                const QList<QLabel*> labels = menu->panel()->findChildren<QLabel*>();
                EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                                        [&](const QLabel* label) {
                                            return label->buddy() == entry && label->isVisible() &&
                                                   !label->text().isEmpty();
                                        }))
                    << language << " " << name << " is named in the menu";
            }
            menu->close();
        }
    }
    // The pictured commands say what they are, with the keys by their Linux names.
    auto* save = s.find<QPushButton>("saveButton");
    EXPECT_TRUE(save->text().isEmpty());
    EXPECT_FALSE(save->icon().isNull());
    EXPECT_EQ(save->toolTip(), "Speichern (Ctrl+S)");
    EXPECT_EQ(s.find<QPushButton>("undoButton")->toolTip(), "Rückgängig (Ctrl+Z)");
}

TEST(Shell, AFileDroppedOnAnOpenDialogIsRefusedAndTold) {
    Shell s;
    openSong(s);
    s.click("infoButton");
    ASSERT_TRUE(s.find<ScoreInfoDialog>("scoreInfoDialog")->isVisible());
    ProjectPtr before = s.editor.project();
    // Called directly, in place of a real drag and drop. The path is one the fake could serve, so
    // only the open dialog can be the reason for the refusal.
    s.window.openDroppedFile("/m/Song.mid");
    s.settle();
    EXPECT_EQ(s.editor.project(), before);
    EXPECT_EQ(s.editor.state().message()->kind, MessageKind::Error);
    // The single read is the one from openSong(); the dropped file must not add a second.
    EXPECT_TRUE(s.platform.reads.size() == 1u) << "nothing read";
}

}  // namespace
}  // namespace plivora::app
