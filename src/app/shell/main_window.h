#pragma once

#include <memory>

#include <QKeySequence>
#include <QMainWindow>

#include <array>
#include <cstddef>
#include <functional>
#include <variant>

#include "app/shell/editor_controller.h"
#include "editor/workflows/file_access.h"
#include "editor/workflows/platform.h"

class QLabel;
class QProgressBar;
class QFrame;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace plivora::app {

class AccompanyDialog;
class PrintSettingsDialog;
class FingeringDialog;
class LibraryAccount;
class LibraryDialog;
class OverlayDialog;
class PlaybackController;
class StaffView;
class ScoreInfoDialog;
class SourcesDialog;
class Toolbar;
class TransportBar;

// The one window: the toolbar, the message line, and below them the empty
// screen or the workspace. It draws from the editor's state and changes it
// only through the controller; file work goes through the platform.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(EditorController& editor, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The platform the file commands and dialogs use; set before they run.
    void setPlatform(Platform* platform) { platform_ = platform; }
    // Every visible text, in the language in force.
    void retranslate();
    // Shows the music font's licence (the credit line's link).
    void showFontLicense();
    // Shows the accordion samples' licence (the sound credit line's link).
    void showSamplesLicense();
    // Opens a file as "Open/import" would, asking first about unsaved changes.
    void openDroppedFile(const QString& path);

    EditorController& editor() { return editor_; }
    PlaybackController& playback() { return *playback_; }
    Toolbar& toolbar() { return *toolbar_; }
    // The library account the library dialog sends for.
    LibraryAccount& libraryAccount() { return *libraryAccount_; }

    // The workspace's places for the views: the left column between the roll
    // tools and the transport bar, the right column's instrument and panel.
    QVBoxLayout* viewsColumn() const { return viewsColumn_; }
    QVBoxLayout* instrumentColumn() const { return instrumentColumn_; }

signals:
    // The user stops the LilyPond import that is running.
    void cancelImportRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::unique_ptr<StaffView> staff_;  // painted by the roll, above it
    QWidget* buildEmptyScreen();
    QWidget* buildWorkspace();
    QFrame* buildImportBar(QWidget* parent);
    void showMessageLine();
    // "Working…" in the message line with how far the work has come, painted
    // at once: the event loop is not back before the work ends.
    void showWork(std::size_t done, std::size_t total);
    void endWork();
    void showProject();
    void showDialogs();
    // The widget of the dialog `D` of the editor's state.
    template <class D, class Widget>
    Widget* addDialog(Widget* widget);
    // A window-wide action on the platform's standard key.
    QAction* addCommand(QKeySequence::StandardKey key, std::function<void()> command);
    void open();
    void save(bool askForPath);
    void exportForPlayer(ExportKind kind);
    void exportScore(SaveKind format);
    bool handleKey(QKeyEvent* event);
    std::function<void()> changed();
    QString text(const char* key) const;

    EditorController& editor_;
    Platform* platform_ = nullptr;
    PlaybackController* playback_ = nullptr;
    Toolbar* toolbar_ = nullptr;
    QLabel* messageLine_ = nullptr;
    QProgressBar* workProgress_ = nullptr;
    QFrame* importBar_ = nullptr;
    QLabel* importText_ = nullptr;
    QPushButton* cancelImport_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QLabel* soundCredit_ = nullptr;
    QLabel* fontCredit_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* fileName_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    TransportBar* transport_ = nullptr;
    QVBoxLayout* viewsColumn_ = nullptr;
    QVBoxLayout* instrumentColumn_ = nullptr;
    bool closeConfirmed_ = false;
    int openCount_ = 0;
    // The widget of each dialog, by its place in `OpenDialog`.
    std::array<OverlayDialog*, std::variant_size_v<OpenDialog>> dialogs_{};
    LibraryAccount* libraryAccount_ = nullptr;
};

}  // namespace plivora::app
