/*
 * Tests the Qt platform layer against the real disk and real file dialogs, both of which answer
 * through callbacks. Each test has a temporary folder and a parent window from the fixture,
 * records the answers in a local variable, and runs the event loop where an answer or the end of a
 * dialog has to be awaited. The dialogs are children of that window, which is how the tests find
 * them and notice that they are gone. Settings go into the temporary folder too.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QSettings>
#include <QThread>
#include <QWidget>

#include <unistd.h>

#include <filesystem>

#include "app/platform/qt_platform.h"
#include "editor/workflows/file_access.h"
#include "io/file_io.h"

namespace plivora::app {
namespace {

namespace fs = std::filesystem;

// Runs the event loop until `done` or five seconds have passed.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that an answer from the last round still counts; after a timeout this is
    // false. The condition runs many times and should only look, not change anything.
    return done();
}

// GoogleTest builds a new fixture for each test, so no dialog left under one test's window can be
// found by the next.
class QtPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests of one process
        // share the name, so the folder is emptied before each of them.
        dir_ = fs::temp_directory_path() / ("plivora-qtplatform-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The dialogs' last folder goes to a settings file of the test's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((dir_ / "config").string()));
    }
    // Runs after the test body, when the platforms declared there are already destroyed.
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
    QWidget window_;
};

TEST_F(QtPlatformTest, FilesAnswerLaterOnTheInterfaceThread) {
    QtPlatform platform(&window_);
    std::vector<FileResult> results;
    std::vector<bool> onInterfaceThread;
    auto record = [&](FileResult r) {
        onInterfaceThread.push_back(QThread::currentThread() == QApplication::instance()->thread());
        results.push_back(std::move(r));
    };
    platform.writeFile(path("a.accproj"), toBytes("saved"), record);
    // Reads what the line before has only asked to be written: the second answer can hold "saved"
    // only if requests are carried out in the order given.
    platform.readFile(path("a.accproj"), record);
    platform.readFile(path("missing.mid"), record);
    // The folder does not exist and is not created, so this write has to fail.
    platform.writeFile(path("no/folder/b.accproj"), toBytes("x"), record);
    // No events have run since the calls, so even work already finished on disk cannot have
    // answered yet.
    EXPECT_TRUE(results.empty()) << "the caller never waits for the disk";
    ASSERT_TRUE(waitFor([&] { return results.size() == 4; }));

    EXPECT_TRUE(results[0].ok);
    EXPECT_TRUE(results[1].ok);
    EXPECT_EQ(results[1].bytes, toBytes("saved"));
    EXPECT_FALSE(results[2].ok);
    EXPECT_EQ(results[2].error, "No such file or directory");
    EXPECT_FALSE(results[3].ok);
    EXPECT_EQ(onInterfaceThread, std::vector<bool>(4, true));
}

TEST_F(QtPlatformTest, AnswersOfADestroyedPlatformAreDropped) {
    bool called = false;
    {
        // The inner scope destroys the platform before the event loop gets a turn, while the
        // answer is still outstanding.
        QtPlatform platform(&window_);
        platform.writeFile(path("late.accproj"), Bytes(1 << 20, 'x'), [&](FileResult) { called = true; });
    }
    // Gives a leftover answer its chance to arrive; without this round the check below would prove
    // nothing.
    QApplication::processEvents();
    EXPECT_FALSE(called);
    // All 1,048,576 bytes are there, so destroying the platform drops the answer but not the
    // write.
    EXPECT_EQ(readWholeFile(path("late.accproj")).size(), 1u << 20) << "the write itself finished";
}

TEST_F(QtPlatformTest, DialogsDoNotBlockAndAnswerOnce) {
    // The dialog accepts existing files only, so there must be a real one to choose.
    writeFileAtomically(path("Song.mid"), toBytes("MThd"));
    QtPlatform platform(&window_);
    window_.show();
    std::vector<std::optional<std::string>> answers;
    auto record = [&](std::optional<std::string> p) { answers.push_back(std::move(p)); };

    platform.showOpenDialog({openFilter()}, record);  // returns at once: no nested event loop
    auto* open = window_.findChild<QFileDialog*>();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->nameFilters(), QStringList{"MIDI, MusicXML, MuseScore, LilyPond, Accordion project (*.mid *.midi "
                                               "*.musicxml *.xml *.mxl *.mscz *.mscx *.ly *.accproj)"});
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(open->isModal());
    open->selectFile(QString::fromStdString(path("Song.mid")));
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the cast
    // still reaches the file dialog's own version.
    static_cast<QDialog*>(open)->accept();  // as the dialog's own Open button does
    // The deletion happens in the event loop. Waiting for it also makes sure that the next
    // findChild() returns the new dialog, not this one.
    ASSERT_TRUE(waitFor([&] { return window_.findChild<QFileDialog*>() == nullptr; })) << "the dialog deletes itself";

    platform.showOpenDialog({openFilter()}, record);
    // Cancelling still gives an answer, an empty one: answers[1] below is nullopt.
    window_.findChild<QFileDialog*>()->reject();
    ASSERT_TRUE(waitFor([&] { return window_.findChild<QFileDialog*>() == nullptr; }));

    platform.showSaveDialog(defaultSaveName("Song", SaveKind::Project), filterFor(SaveKind::Project), record);
    auto* save = window_.findChild<QFileDialog*>();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save->nameFilters(), QStringList{"Accordion project (*.accproj)"});
    EXPECT_EQ(save->defaultSuffix(), "accproj");
    save->setDirectory(QString::fromStdString(dir_.string()));
    save->selectFile("Song.accproj");
    static_cast<QDialog*>(save)->accept();

    // No events run between accept() and this line, so the last answer must have come during
    // accept() itself.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], path("Song.mid"));
    EXPECT_EQ(answers[1], std::nullopt);
    EXPECT_EQ(answers[2], path("Song.accproj"));
}

// Each file dialog opens in the folder the last one went to, also after a restart.
TEST_F(QtPlatformTest, DialogsOpenInTheLastFolderUsed) {
    fs::create_directories(dir_ / "scores");
    writeFileAtomically(path("scores/Song.mid"), toBytes("MThd"));
    const QString scores = QString::fromStdString((dir_ / "scores").string());
    std::vector<std::optional<std::string>> answers;
    auto record = [&](std::optional<std::string> p) { answers.push_back(std::move(p)); };
    {
        QtPlatform platform(&window_);
        platform.showOpenDialog({openFilter()}, record);
        auto* open = window_.findChild<QFileDialog*>();
        ASSERT_NE(open, nullptr);
        // The first dialog must start elsewhere, or finding this folder later would not show that
        // it was remembered.
        EXPECT_NE(open->directory().absolutePath(), scores);
        open->selectFile(scores + "/Song.mid");
        static_cast<QDialog*>(open)->accept();
        ASSERT_TRUE(waitFor([&] { return window_.findChild<QFileDialog*>() == nullptr; }));
    }
    // A new object after the first was destroyed stands for the restart, so the folder has to come
    // from something that outlives the platform.
    QtPlatform restarted(&window_);
    restarted.showSaveDialog("Song.accproj", filterFor(SaveKind::Project), record);
    auto* save = window_.findChild<QFileDialog*>();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->directory().absolutePath(), scores);
    // Accepted just as offered. The folder holds Song.mid but no Song.accproj, so there is no file
    // to overwrite.
    static_cast<QDialog*>(save)->accept();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], (dir_ / "scores" / "Song.accproj").string()) << "the offered name lands in that folder";
}

}  // namespace
}  // namespace plivora::app
