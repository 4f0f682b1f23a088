// The editor's shell driven as a user would: toolbar buttons, keys and the
// dialogs; the platform's dialogs answered by a fake.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/dialogs/sources_dialog.h"
#include "app/i18n/translations.h"
#include "app/shell/main_window.h"
#include "app/widgets/segmented_control.h"
#include "core/editor/fake_platform.h"
#include "project/project_file.h"
#include "support/midi_builder.h"

namespace plivora::app {
namespace {

using plivora::testing::FakePlatform;

Bytes twoTracks() {
    plivora::testing::MidiTrackBuilder melody, bass;
    melody.name("Melody").noteOn(0, 0, 72).noteOff(96, 0, 72).noteOn(0, 0, 74).noteOff(96, 0, 74).endOfTrack();
    bass.name("Bass").noteOn(0, 1, 36).noteOff(192, 1, 36).endOfTrack();
    return plivora::testing::midiFile(1, 96, {melody, bass});
}

struct Shell {
    EditorController editor{loadTranslations()};
    MainWindow window{editor};
    FakePlatform platform;
    Shell() {
        window.setPlatform(&platform);
        window.show();
    }
    template <class T>
    T* find(const char* name) {
        T* w = window.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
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
    EXPECT_EQ(s.find<QLabel>("sourceResult0")->text(), "right");
    EXPECT_EQ(s.find<QLabel>("sourceResult1")->text(), "left");

    // Cancel keeps what was there: nothing.
    s.click("sourcesCancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(s.editor.project());

    s.click("openButton");
    s.settle();
    ASSERT_TRUE(dialog->isVisible());
    s.find<SegmentedControl>("sourceChoice1")->button(3)->click();  // Skip the bass
    EXPECT_EQ(s.find<QLabel>("sourceResult1")->text(), "skipped");
    s.click("sourcesConfirm");
    ASSERT_TRUE(s.editor.project());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(s.editor.state().fileName, "Song");
    for (const Note& n : s.editor.project()->notes) EXPECT_EQ(n.isSkipped(), n.pitch == 36);
}

}  // namespace
}  // namespace plivora::app
