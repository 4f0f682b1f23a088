// The recent-files menu of the toolbar, read from the preference store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/i18n/translations.h"
#include "app/platform/recent_files_store.h"
#include "app/platform/settings.h"
#include "app/shell/main_window.h"
#include "core/editor/workflows/fake_platform.h"
#include "support/midi_builder.h"

namespace plivora::app {
namespace {

// Follows a recent-files list from the settings, through the toolbar menu, to an opened project.
// The settings are first redirected to a temporary folder; then two files are written and
// remembered and one is deleted, so the menu has something to leave out. A fake platform serves
// the chosen file, and a second round checks the menu once both files are gone.
TEST(RecentFilesMenu, OffersTheFilesStillThereAndOpensTheChosenOne) {
    QTemporaryDir config, music;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    plivora::testing::MidiTrackBuilder t;
    t.noteOn(0, 0, 72).noteOff(96, 0, 72).endOfTrack();
    const Bytes song = plivora::testing::midiFile(0, 96, {t});
    const QString kept = music.filePath("Song & Dance.mid"), gone = music.filePath("Gone.mid");
    for (const QString& path : {kept, gone}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(song.data()), static_cast<qint64>(song.size()));
    }
    rememberRecentFile(kept.toStdString());
    rememberRecentFile(gone.toStdString());
    QFile::remove(gone);
    // The newest comes first, and the deleted file is still in the stored list: leaving it out is
    // the menu's work.
    EXPECT_EQ(loadRecentFiles(), (std::vector<std::string>{gone.toStdString(), kept.toStdString()}));
    EXPECT_EQ(userSettings().value("plivora.lastFolder").toString(), music.path());

    EditorController editor{loadTranslations()};
    MainWindow window{editor};
    plivora::testing::FakePlatform platform;
    // The menu looks for the file on disk, the platform reads from this map, so the song has to be
    // in both.
    platform.files[kept.toStdString()] = song;
    window.setPlatform(&platform);
    window.show();
    auto* menu = window.findChild<QMenu*>("recentMenu");
    ASSERT_NE(menu, nullptr);
    // Emitting the signal by name refills the menu without popping it up.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* entry = menu->actions().front();
    // A single ampersand marks a shortcut letter in Qt, so the one in the file name is doubled.
    EXPECT_EQ(entry->text(), "&1  Song && Dance.mid");
    EXPECT_EQ(entry->toolTip(), kept);
    entry->trigger();
    platform.runPending();
    QApplication::processEvents();
    ASSERT_TRUE(editor.project());
    EXPECT_EQ(editor.state().fileName(), "Song & Dance");
    EXPECT_EQ(platform.remembered, std::vector<std::string>{kept.toStdString()});

    // With nothing left to offer, the menu says so.
    QFile::remove(kept);
    QMetaObject::invokeMethod(menu, "aboutToShow");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    EXPECT_EQ(menu->actions().front()->text(), "No recent files");
    // The path holds for the whole process, so it is put back for the tests that follow.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

}  // namespace
}  // namespace plivora::app
