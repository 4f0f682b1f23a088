#pragma once

#include <QMainWindow>

#include "editor/editor_state.h"

class QLabel;
class QFrame;
class QStackedWidget;

namespace plivora::app {

// The one window: the toolbar strip, the message line, and below them the
// empty screen or the workspace. It draws from the EditorState and changes it
// only through editor operations.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(EditorState& state, QWidget* parent = nullptr);

    // Redraws everything from the editor state.
    void refresh();
    // Shows the music font's licence (the credit line's link).
    void showFontLicense();
    // Shows the accordion samples' licence (the sound credit line's link).
    void showSamplesLicense();

    EditorState& state() { return state_; }

signals:
    // The user stops the LilyPond import that is running.
    void cancelImportRequested();

private:
    QWidget* buildEmptyScreen();
    QWidget* buildWorkspace();
    QFrame* buildImportBar(QWidget* parent);
    QString text(const char* key) const;

    EditorState& state_;
    QFrame* toolbar_ = nullptr;
    QLabel* messageLine_ = nullptr;
    QFrame* importBar_ = nullptr;
    QLabel* importText_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* fileName_ = nullptr;
};

}  // namespace plivora::app
