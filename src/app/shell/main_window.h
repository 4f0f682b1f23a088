#pragma once

#include <QMainWindow>

#include "app/shell/editor_controller.h"

class QLabel;
class QPushButton;
class QFrame;
class QStackedWidget;

namespace plivora::app {

// The one window: the toolbar strip, the message line, and below them the
// empty screen or the workspace. It draws from the editor's state and changes
// it only through the controller.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(EditorController& editor, QWidget* parent = nullptr);

    // Every visible text, in the language in force.
    void retranslate();
    // Shows the music font's licence (the credit line's link).
    void showFontLicense();
    // Shows the accordion samples' licence (the sound credit line's link).
    void showSamplesLicense();

    EditorController& editor() { return editor_; }

signals:
    // The user stops the LilyPond import that is running.
    void cancelImportRequested();

private:
    QWidget* buildEmptyScreen();
    QWidget* buildWorkspace();
    QFrame* buildImportBar(QWidget* parent);
    void showMessageLine();
    void showProject();
    QString text(const char* key) const;

    EditorController& editor_;
    QFrame* toolbar_ = nullptr;
    QLabel* messageLine_ = nullptr;
    QFrame* importBar_ = nullptr;
    QLabel* importText_ = nullptr;
    QPushButton* cancelImport_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QLabel* soundCredit_ = nullptr;
    QLabel* fontCredit_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* fileName_ = nullptr;
};

}  // namespace plivora::app
