/*
 * Drives a real main window, the editor controller behind it and the licence dialog, then reads
 * back what the widgets show and which signals came. The window tests build an EditorController
 * from the loaded translations and hand it to a MainWindow; the controller is declared first, so
 * it is destroyed last. Changes then go in through the controller, or through a check box, and are
 * checked on child widgets. Those are mostly looked up by object name, so the names are part of
 * what these tests rely on.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextBrowser>

#include "app/dialogs/license_dialog.h"
#include "app/i18n/translations.h"
#include "app/platform/sample_resources.h"
#include "app/shell/main_window.h"
#include "app/shell/playback_controller.h"
#include "render/music_font.h"

namespace plivora::app {
namespace {

TEST(MainWindow, EmptyScreen) {
    EditorController editor(loadTranslations());
    MainWindow window(editor);
    EXPECT_EQ(window.windowTitle(), "Plivora");
    EXPECT_EQ(window.size(), QSize(1440, 900));
    EXPECT_EQ(window.minimumSize(), QSize(1100, 680));

    auto* empty = window.findChild<QLabel*>("emptyText");
    // ASSERT ends the test here, whereas EXPECT would go on and dereference the null pointer in
    // the lines below.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "Import a MIDI file or open an .accproj project to start.");
    EXPECT_TRUE(empty->alignment() & Qt::AlignCenter);
    auto* credit = window.findChild<QLabel*>("creditLine");
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(credit->text().contains("Music font: Bravura"));
    // The credit is rich text: matching from the end of the opening tag to the closing one proves
    // that the word is the link itself, not just a word in the line.
    EXPECT_TRUE(credit->text().contains(">Licence</a>"));
    EXPECT_TRUE(window.findChild<QLabel*>("messageLine")->isHidden());
    EXPECT_NE(window.findChild<QFrame*>("toolbar"), nullptr);
}

TEST(MainWindow, ShowsTheMessageLineAndTheWorkspace) {
    EditorController editor(loadTranslations());
    MainWindow window(editor);
    // isVisible() is true only when the ancestors are shown too, so without this the check of the
    // message line below would fail.
    window.show();
    auto project = std::make_shared<Project>();
    project->instrument = builtInInstrument(kPianoAccordion);
    editor.openProject(project, "Tune", std::nullopt);
    auto* message = window.findChild<QLabel*>("messageLine");
    EXPECT_TRUE(message->isVisible());
    // The project was given an instrument but no notes, hence the count of 0.
    EXPECT_EQ(message->text(), "Opened: 0 notes");
    EXPECT_EQ(message->property("kind").toString(), "info");
    EXPECT_EQ(window.findChild<QLabel*>("fileName")->text(), "Tune");
    EXPECT_EQ(window.findChild<QStackedWidget*>()->currentIndex(), 1);

    // The second message goes into the same label, so the pointer fetched above still serves; the
    // "kind" property has to change along with the text.
    editor.showMessage(MessageKind::Error, "Could not save the file.");
    EXPECT_EQ(message->property("kind").toString(), "error");
}

// A message that comes or goes leaves the workspace where it is: clicks
// aimed at the piece land where the user saw it.
TEST(MainWindow, TheMessageLineDoesNotMoveTheWorkspace) {
    EditorController editor(loadTranslations());
    MainWindow window(editor);
    window.show();
    auto* pages = window.findChild<QStackedWidget*>();
    // A changed message only marks the layout as dirty, and Qt redoes it on a later event.
    // activate() does it now, so that the position read is the one after the change and not the
    // one before.
    auto top = [&] {
        window.centralWidget()->layout()->activate();
        return pages->mapTo(&window, QPoint(0, 0)).y();
    };
    // Measured before there is any message; both later positions are compared with this one.
    const int quiet = top();
    auto project = std::make_shared<Project>();
    project->instrument = builtInInstrument(kPianoAccordion);
    editor.openProject(project, "Tune", std::nullopt);
    ASSERT_TRUE(window.findChild<QLabel*>("messageLine")->isVisible());
    EXPECT_EQ(top(), quiet);
    editor.showMessage(MessageKind::Error, "Could not save the file.");
    EXPECT_EQ(top(), quiet);
}

// Each change is told once, to those whom it concerns.
TEST(EditorController, SignalsWhatChanged) {
    EditorController editor(loadTranslations());
    // A spy counts from its construction on, so all six are set up before the first call. The
    // expected lists below are therefore running totals, not the signals of a single step.
    QSignalSpy project(&editor, &EditorController::projectChanged);
    QSignalSpy selection(&editor, &EditorController::selectionChanged);
    QSignalSpy message(&editor, &EditorController::messageChanged);
    QSignalSpy view(&editor, &EditorController::viewChanged);
    QSignalSpy language(&editor, &EditorController::languageChanged);
    QSignalSpy playhead(&editor, &EditorController::playheadChanged);
    auto counts = [&] {
        return std::vector<qsizetype>{project.count(), selection.count(), message.count(),
                                      view.count(),    language.count(),  playhead.count()};
    };
    auto first = std::make_shared<Project>();
    first->instrument = builtInInstrument(kPianoAccordion);
    editor.openProject(first, "Tune", std::nullopt);  // a new project, its message, the toolbar's instrument
    EXPECT_EQ(counts(), (std::vector<qsizetype>{1, 0, 1, 1, 0, 0}));
    // Only the second count rises, from 0 to 1: a selection is not a change of project or view.
    editor.select({1, 2}, SelectMode::Replace);
    EXPECT_EQ(counts(), (std::vector<qsizetype>{1, 1, 1, 1, 0, 0}));
    editor.applyEdit(editor.project());  // nothing new: nothing to tell
    EXPECT_EQ(counts(), (std::vector<qsizetype>{1, 1, 1, 1, 0, 0}));
    // A copy, so that the project already held by the controller stays as it was and the edit
    // arrives as a different object with different content.
    auto second = std::make_shared<Project>(*first);
    second->meta.composer = "Anon";
    editor.applyEdit(second);  // the edit clears the message line
    EXPECT_EQ(counts(), (std::vector<qsizetype>{2, 1, 2, 1, 0, 0}));
    // The project count goes from 2 to 3, but the message count stays at 2: the line was already
    // cleared by the edit.
    editor.undo();
    EXPECT_EQ(counts(), (std::vector<qsizetype>{3, 1, 2, 1, 0, 0}));
    editor.update([](EditorState& s) { s.setPxPerBeat(96); });
    EXPECT_EQ(counts(), (std::vector<qsizetype>{3, 1, 2, 2, 0, 0}));
    editor.setPlayhead(480);
    // The same position again must stay silent, so the playhead count ends at 1, not 2.
    editor.setPlayhead(480);
    EXPECT_EQ(counts(), (std::vector<qsizetype>{3, 1, 2, 2, 0, 1}));
}

// A new language reaches every text at once.
TEST(MainWindow, RetranslatesEveryText) {
    Translator translator = loadTranslations();
    // The language has to be added before the translator is moved into the controller. It holds
    // just the five keys whose texts are checked below.
    translator.addLanguage("uk", R"({"empty": "Імпортуйте файл", "cancel": "Скасувати", "license": "Ліцензія",
                                     "musicFontCredits": "Нотний шрифт", "soundCredits": "Звуки"})");
    EditorController editor(std::move(translator));
    MainWindow window(editor);
    // Switched after the window was built, so the texts checked are those of widgets that already
    // exist.
    editor.setLanguage("uk");
    EXPECT_EQ(window.findChild<QLabel*>("emptyText")->text(), "Імпортуйте файл");
    EXPECT_EQ(window.findChild<QPushButton*>("cancelImport")->text(), "Скасувати");
    EXPECT_TRUE(window.findChild<QLabel*>("creditLine")->text().contains(">Ліцензія</a>"));
    EXPECT_TRUE(window.findChild<QLabel*>("soundCreditLine")->text().startsWith("Звуки"));
}

// Playback starts dry; the transport bar's check box puts the instrument in
// a small room.
TEST(MainWindow, TheSmallRoomIsOffUntilChosen) {
    EditorController editor(loadTranslations());
    MainWindow window(editor);
    auto* room = window.findChild<QCheckBox*>("roomCheck");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->text(), "Small room");
    EXPECT_FALSE(room->isChecked());
    // Found by its type alone: the controller is a QObject somewhere below the window, though not
    // a widget.
    auto* playback = window.findChild<PlaybackController*>();
    ASSERT_NE(playback, nullptr);
    EXPECT_FALSE(playback->room());
    // setChecked() emits toggled() but not clicked(), so the room setting must follow the state of
    // the box rather than the mouse.
    room->setChecked(true);
    EXPECT_TRUE(playback->room());
}

TEST(MainWindow, SoundCreditLinksTheSamplesLicence) {
    EditorController editor(loadTranslations());
    MainWindow window(editor);
    auto* sound = window.findChild<QLabel*>("soundCreditLine");
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->text().contains("Accordion sounds: Fluid (R3) GM, Reed Organ"));
    EXPECT_TRUE(sound->text().contains(">Licence</a>"));
    QString licence = samplesLicenseText();
    EXPECT_TRUE(licence.startsWith("# Accordion samples"));
    EXPECT_TRUE(licence.contains("## MIT License"));
    EXPECT_TRUE(licence.contains("Frank Wen"));
}

// Both dialogs are read without being shown, so their text must be in place once the constructor
// returns.
TEST(LicenseDialog, ShowsTheFontLicence) {
    LicenseDialog dialog("Licence", render::MusicFont::licenseText(), "Close");
    auto* text = dialog.findChild<QPlainTextEdit*>("licenseText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->toPlainText().contains("Bravura"));

    // The samples' licence is Markdown, shown as a rendered page.
    LicenseDialog samples("Licence", samplesLicenseText(), "Close", nullptr, LicenseDialog::Format::Markdown);
    // Both formats use the same object name, so the type tells them apart: a QPlainTextEdit for
    // plain text, a QTextBrowser for Markdown.
    auto* page = samples.findChild<QTextBrowser*>("licenseText");
    ASSERT_NE(page, nullptr);
    // toPlainText() gives the text after rendering: "# Accordion samples" in the source has become
    // "Accordion samples".
    QString shown = page->toPlainText();
    EXPECT_TRUE(shown.startsWith("Accordion samples")) << shown.left(40).toStdString();
    EXPECT_TRUE(shown.contains("MIT License"));
    // This catches deeper headings as well, since "## " also contains "# ".
    EXPECT_FALSE(shown.contains("# ")) << "no heading marks";
    EXPECT_FALSE(shown.contains("```")) << "no fences";
}

}  // namespace
}  // namespace plivora::app
