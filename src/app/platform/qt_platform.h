#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>

#include "app/platform/lilypond_runner.h"
#include "editor/workflows/platform.h"

namespace plivora::app {

// The Qt side of Platform. Dialogs are window-modal and opened without a
// nested event loop; reading and writing run on a worker thread of their own.
// Every answer comes back as a queued call on the interface thread, so the
// window keeps drawing while the user chooses a file or the disk works.
class QtPlatform : public QObject, public Platform {
    Q_OBJECT
public:
    // Dialogs belong to `window`, which must outlive them.
    explicit QtPlatform(QWidget* window, QObject* parent = nullptr);
    // Waits for file work still running, whose answers are then dropped.
    ~QtPlatform() override;

    void showOpenDialog(const std::vector<FileFilter>& filters, PathDone done) override;
    void showSaveDialog(const std::string& defaultName, const FileFilter& filter, PathDone done) override;
    void askUnsavedChanges(const UnsavedQuestion& question, std::function<void(UnsavedChoice)> done) override;
    void readFile(const std::string& path, FileDone done) override;
    void writeFile(const std::string& path, Bytes bytes, FileDone done) override;
    // LilyPond runs on workers of its own, at most two at a time; the time
    // limit is read from the settings when a run starts.
    void lilypondEvents(const std::string& path, LilyPondDone done) override;
    void cancelLilyPond() override;
    // Stored in the preferences, for the recent-files menu of this and later runs.
    void rememberFile(const std::string& path) override;

    // For tests: a fixed time limit, and where LilyPond is looked for.
    void setLilyPondTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
    void setLilyPondSearch(LilyPondSearch search) { search_ = std::move(search); }

    // Waits until no file work is running (tests, shutdown).
    void waitForFiles();

private:
    void runFileWork(std::function<FileResult()> work, FileDone done);

    QPointer<QWidget> window_;
    QThreadPool files_;
    QThreadPool lilypond_;
    // The runs started since the last cancel watch this flag.
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::chrono::milliseconds> timeLimit_;
    std::optional<LilyPondSearch> search_;
};

// The dialog text of a filter: "Accordion project (*.accproj)".
QString nameFilterOf(const FileFilter& filter);

}  // namespace plivora::app
