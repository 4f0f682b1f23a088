#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace plivora::app {

// The common frame of the editor's dialogs: a backdrop over the whole window
// that takes every pointer press, and a box centred on it with a heading,
// the content (scrolling when taller than the window allows) and a row of
// buttons at the bottom right. Neither a press on the backdrop nor Escape
// closes it: only its buttons do. Keys still reach the window's shortcuts.
class OverlayDialog : public QWidget {
    Q_OBJECT
public:
    OverlayDialog(QWidget* window, int maxWidth, const char* objectName);

    QLabel* heading() const { return heading_; }
    QVBoxLayout* content() const { return content_; }
    QHBoxLayout* buttons() const { return buttons_; }
    QPushButton* addButton(const char* objectName, bool primary = false);
    // Covers the window and comes to the front.
    void present();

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
    QVBoxLayout* content_;
    QHBoxLayout* buttons_;
};

}  // namespace plivora::app
