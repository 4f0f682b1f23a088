/*
 * Answers the editor's requests for dialogs, file access and LilyPond runs without blocking the
 * interface thread. File work and LilyPond runs go to two separate thread pools, so a long
 * conversion does not hold up a save. Each worker posts its result back to the platform object as
 * a queued call, and Qt discards such calls once that object is destroyed. Dialogs delete
 * themselves on closing and share one remembered folder.
 */
#include "app/platform/qt_platform.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "app/platform/recent_files_store.h"
#include "app/platform/settings.h"
#include "app/shell/busy_cursor.h"
#include "base/error.h"
#include "io/file_io.h"

namespace plivora::app {

// Several extensions are parted by spaces, as Qt expects: name "MIDI" with "mid" and "midi" gives
// "MIDI (*.mid *.midi)".
QString nameFilterOf(const FileFilter& filter) {
    QStringList patterns;
    for (const std::string& ext : filter.extensions) patterns << "*." + QString::fromStdString(ext);
    return QString::fromStdString(filter.name) + " (" + patterns.join(' ') + ")";
}

namespace {

// The recent-files store writes the same key, so the two strings must stay equal for an opened
// file to steer the next dialog.
constexpr char kLastFolderKey[] = "plivora.lastFolder";

// A dialog that deletes itself and answers once, without blocking. It opens
// in the folder the last one went to, kept between runs.
QFileDialog* makeDialog(QWidget* window, QFileDialog::AcceptMode mode, const QStringList& filters,
                        Platform::PathDone done) {
    // Returned unopened: the caller still sets the file mode and calls open(). The window is the
    // parent, and WA_DeleteOnClose frees the dialog after use.
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    dialog->setNameFilters(filters);
    const QString folder = userSettings().value(kLastFolderKey).toString();
    // The stored folder may have been removed or unmounted since; the dialog then keeps Qt's own
    // starting folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog->setDirectory(folder);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty()) {
            // Stored before done runs, so a dialog opened from the answer already starts in this
            // folder.
            userSettings().setValue(kLastFolderKey, QFileInfo(files.front()).absolutePath());
            done(files.front().toStdString());
        } else {
            // A dismissed dialog answers too, with no path, so the waiting workflow can end.
            done(std::nullopt);
        }
    });
    return dialog;
}

}  // namespace

QtPlatform::QtPlatform(QWidget* window, QObject* parent) : QObject(parent), window_(window) {
    // One file at a time keeps saves in the order they were asked for.
    files_.setMaxThreadCount(1);
    lilypond_.setMaxThreadCount(2);
}

QtPlatform::~QtPlatform() {
    // Cancelling comes first so that the wait below need not last for a whole conversion. Runs
    // still queued hold the same flag and find it set when they start. Both pools must be empty
    // before the members go, as the workers post to this object.
    cancelLilyPond();
    lilypond_.waitForDone();
    files_.waitForDone();
}

// On return the work is done but its answers may still be queued; they reach their callbacks when
// the event loop next runs.
void QtPlatform::waitForFiles() { files_.waitForDone(); }

void QtPlatform::rememberFile(const std::string& path) { rememberRecentFile(path); }

void QtPlatform::showOpenDialog(const std::vector<FileFilter>& filters, PathDone done) {
    QStringList names;
    for (const FileFilter& filter : filters) names << nameFilterOf(filter);
    QFileDialog* dialog = makeDialog(window_, QFileDialog::AcceptOpen, names, std::move(done));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
}

void QtPlatform::showSaveDialog(const std::string& defaultName, const FileFilter& filter, PathDone done) {
    QFileDialog* dialog = makeDialog(window_, QFileDialog::AcceptSave, {nameFilterOf(filter)}, std::move(done));
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets the filter's first one: "waltz" becomes
    // "waltz.accproj" when that is "accproj".
    if (!filter.extensions.empty()) dialog->setDefaultSuffix(QString::fromStdString(filter.extensions.front()));
    dialog->selectFile(QString::fromStdString(defaultName));
    dialog->open();
}

void QtPlatform::askUnsavedChanges(const UnsavedQuestion& question, std::function<void(UnsavedChoice)> done) {
    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("unsavedChanges");
    box->setWindowTitle(QString::fromStdString(question.title));
    box->setText(QString::fromStdString(question.text));
    QPushButton* save = box->addButton(QString::fromStdString(question.save), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(QString::fromStdString(question.discard), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QString::fromStdString(question.cancel), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    // Escape and closing the box count as Cancel, so neither can discard changes.
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [box, save, discard, done = std::move(done)](int) {
        QAbstractButton* chosen = box->clickedButton();
        // Whatever is neither Save nor Discard, a missing button included, falls to Cancel, the
        // choice that loses nothing.
        UnsavedChoice choice = chosen == save      ? UnsavedChoice::Save
                               : chosen == discard ? UnsavedChoice::Discard
                                                   : UnsavedChoice::Cancel;
        // Queued, so the answer runs after the box has finished its own closing and may itself
        // open another dialog.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, choice] { done(choice); }, Qt::QueuedConnection);
    });
    box->open();
}

// Runs the work on the single file worker and hands its result to done on the interface thread.
// The work must not touch interface objects. The lambdas are mutable so that the result and
// callback can be moved along instead of copied.
void QtPlatform::runFileWork(std::function<FileResult()> work, FileDone done) {
    files_.start([this, work = std::move(work), done = std::move(done)]() mutable {
        FileResult result = work();
        // Queued to this object: delivered on the interface thread, and
        // dropped if the platform is gone by then.
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done), result = std::move(result)]() mutable {
                // What the answer starts (importing, arranging) may take a while.
                BusyCursor busy;
                done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void QtPlatform::readFile(const std::string& path, FileDone done) {
    runFileWork(
        [path]() {
            try {
                return FileResult::success(readWholeFile(path));
            } catch (const Error& e) {
                // Turned into a result on the worker, so a failed read reaches done the same way a
                // good one does.
                return FileResult::failure(e.detail());
            }
        },
        std::move(done));
}

void QtPlatform::writeFile(const std::string& path, Bytes bytes, FileDone done) {
    // The bytes are owned by the job, so later edits do not alter a save that still waits in the
    // queue.
    runFileWork(
        [path, bytes = std::move(bytes)]() {
            try {
                writeFileAtomically(path, bytes);
                return FileResult::success();
            } catch (const Error& e) {
                return FileResult::failure(e.detail());
            }
        },
        std::move(done));
}

void QtPlatform::lilypondEvents(const std::string& path, LilyPondDone done) {
    LilyPondRun run;
    run.path = path;
    // The limit and the search places are fixed here, on the caller's thread; a change made while
    // the run waits for a free worker does not affect it.
    run.timeLimit = timeLimit_ ? *timeLimit_ : lilypondTimeLimit();
    if (search_) run.search = *search_;
    lilypond_.start([this, run = std::move(run), cancel = cancel_, done = std::move(done)]() mutable {
        // The run gets a bare pointer. The lambda's own shared copy keeps the flag alive, even
        // after cancelLilyPond has replaced cancel_.
        run.cancel = cancel.get();
        LilyPondResult result = runLilyPond(run);
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done), result = std::move(result)]() mutable {
                // What the answer starts (importing, arranging) may take a while.
                BusyCursor busy;
                done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void QtPlatform::cancelLilyPond() {
    // Sets the old flag, which earlier runs hold, then installs a fresh one. Clearing the old flag
    // instead could revive a run that had not looked yet, and keeping it would cancel later runs
    // at once.
    cancel_->store(true);
    cancel_ = std::make_shared<std::atomic<bool>>(false);
}

}  // namespace plivora::app
