#pragma once

#include <QFrame>

class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace plivora::app {

// The common frame of the editor's dialogs: a backdrop over the whole window
// that takes every pointer press, and a box centred on it with a heading,
// the content (scrolling when taller than the window allows) and a row of
// buttons at the bottom right. A press on the backdrop does not close it.
// Enter presses its primary button and Escape its cancel button, as in any
// desktop dialog; other keys still reach the window's shortcuts.
class OverlayDialog : public QWidget {
    Q_OBJECT
public:
    OverlayDialog(QWidget* window, int maxWidth, const char* objectName);

    QLabel* heading() const { return heading_; }
    QVBoxLayout* content() const { return content_; }
    QHBoxLayout* buttons() const { return buttons_; }
    enum class Role { Plain, Primary, Cancel };
    QPushButton* addButton(const char* objectName, Role role = Role::Plain);
    // A table of labelled settings added to the content: labels in the first
    // column, controls in the second, which takes the spare width. Widgets
    // of the table have `table->parentWidget()` as their parent.
    QGridLayout* addTable();
    // Enter and Escape for the dialog's buttons: whether the key was used.
    bool handleKey(const QKeyEvent& event);
    // Covers the window and comes to the front.
    void present();
    // Fills the dialog from the editor's state as it opens, and presents it.
    virtual void start() = 0;
    // Every text in the interface language.
    virtual void retranslate() = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    int maxWidth_;
    QFrame* box_;
    QWidget* scroll_;
    QWidget* body_;
    QLabel* heading_;
    QPushButton* primary_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QVBoxLayout* content_;
    QHBoxLayout* buttons_;
};

}  // namespace plivora::app
