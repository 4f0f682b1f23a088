#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include "app/dialogs/license_dialog.h"
#include "app/i18n/translations.h"
#include "app/platform/sample_resources.h"
#include "app/shell/main_window.h"
#include "render/music_font.h"

namespace plivora::app {
namespace {

TEST(MainWindow, EmptyScreen) {
    Translator translator = loadTranslations();
    EditorState state(translator);
    MainWindow window(state);
    EXPECT_EQ(window.windowTitle(), "Plivora");
    EXPECT_EQ(window.size(), QSize(1440, 900));
    EXPECT_EQ(window.minimumSize(), QSize(1100, 680));

    auto* empty = window.findChild<QLabel*>("emptyText");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "Import a MIDI file or open an .accproj project to start.");
    EXPECT_TRUE(empty->alignment() & Qt::AlignCenter);
    auto* credit = window.findChild<QLabel*>("creditLine");
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(credit->text().contains("Music font: Bravura"));
    EXPECT_TRUE(credit->text().contains(">Licence</a>"));
    EXPECT_TRUE(window.findChild<QLabel*>("messageLine")->isHidden());
    EXPECT_NE(window.findChild<QFrame*>("toolbar"), nullptr);
}

TEST(MainWindow, ShowsTheMessageLineAndTheWorkspace) {
    Translator translator = loadTranslations();
    EditorState state(translator);
    MainWindow window(state);
    window.show();
    auto project = std::make_shared<Project>();
    project->instrument = builtInInstrument(kPianoAccordion);
    state.openProject(project, "Tune", std::nullopt);
    window.refresh();
    auto* message = window.findChild<QLabel*>("messageLine");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "Opened: 0 notes");
    EXPECT_EQ(message->property("kind").toString(), "info");
    EXPECT_EQ(window.findChild<QLabel*>("fileName")->text(), "Tune");
    EXPECT_EQ(window.findChild<QStackedWidget*>()->currentIndex(), 1);

    state.showMessage(MessageKind::Error, "Could not save the file.");
    window.refresh();
    EXPECT_EQ(message->property("kind").toString(), "error");
}

TEST(MainWindow, SoundCreditLinksTheSamplesLicence) {
    Translator translator = loadTranslations();
    EditorState state(translator);
    MainWindow window(state);
    auto* sound = window.findChild<QLabel*>("soundCreditLine");
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->text().contains("Accordion sounds: MuseScore General"));
    EXPECT_TRUE(sound->text().contains(">Licence</a>"));
    QString licence = samplesLicenseText();
    EXPECT_TRUE(licence.startsWith("# Accordion samples"));
    EXPECT_TRUE(licence.contains("## MIT License"));
    EXPECT_TRUE(licence.contains("Frank Wen"));
}

TEST(LicenseDialog, ShowsTheFontLicence) {
    LicenseDialog dialog("Licence", render::MusicFont::licenseText(), "Close");
    auto* text = dialog.findChild<QPlainTextEdit*>("licenseText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->toPlainText().contains("Bravura"));
}

}  // namespace
}  // namespace plivora::app
