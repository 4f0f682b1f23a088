#pragma once

#include <QFrame>
#include <QPushButton>

class QVBoxLayout;
class QBoxLayout;

namespace plivora::app {

// A drop-down menu: a button that shows the menu's text, drawn "on" while the
// menu is open, and a popup 6 pixels below it, aligned to its left edge. A
// press outside the button and the menu closes it, and so does Escape or a
// command entry; ticking a check box leaves it open.
class DropdownMenu : public QPushButton {
    Q_OBJECT
public:
    enum class Entries { Stacked, SideBySide };
    explicit DropdownMenu(Entries entries = Entries::Stacked, QWidget* parent = nullptr);

    // The popup's content area, to fill with entries.
    QFrame* panel() const { return panel_; }
    QBoxLayout* entries() const;
    // A command entry: closes the menu, then runs `command`.
    QPushButton* addCommand(const QString& objectName, std::function<void()> command);
    bool isOpen() const;
    void open();
    void close();

private:
    class Popup;
    Popup* popup_;
    QFrame* panel_;
    bool stacked_ = false;
};

}  // namespace plivora::app
