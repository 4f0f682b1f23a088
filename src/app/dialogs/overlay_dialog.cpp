/*
 * Lays a translucent backdrop over a window and keeps a shadowed box centred on it. The
 * constructor builds the box from top to bottom and starts watching the window and the body of the
 * content. present() shows the dialog and places the box, and from then on eventFilter() calls
 * place() again when the window is resized or the body asks for a new layout. Derived dialogs fill
 * content() and add buttons, whose roles decide which one handleKey() clicks.
 */
#include "app/dialogs/overlay_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

namespace plivora::app {

namespace {

constexpr int kSideRoom = 32;  // the box keeps this much of the window's width free
constexpr int kTopRoom = 64;   // and this much of its height

}  // namespace

OverlayDialog::OverlayDialog(QWidget* window, int maxWidth, const char* objectName)
    : QWidget(window), maxWidth_(maxWidth) {
    setObjectName(objectName);
    box_ = new QFrame(this);
    box_->setObjectName("dialogBox");
    auto* shadow = new QGraphicsDropShadowEffect(box_);
    shadow->setOffset(0, 20);
    shadow->setBlurRadius(60);
    shadow->setColor(QColor(0, 0, 0, 128));
    box_->setGraphicsEffect(shadow);

    auto* outer = new QVBoxLayout(box_);
    outer->setContentsMargins(20, 18, 20, 18);
    outer->setSpacing(0);
    heading_ = new QLabel(box_);
    heading_->setObjectName("dialogHeading");
    outer->addWidget(heading_);
    outer->addSpacing(12);

    auto* scroll = new QScrollArea(box_);
    scroll->setObjectName("dialogScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName("dialogBody");
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(10);
    scroll->setWidget(body);
    scroll_ = scroll;
    body_ = body;
    outer->addWidget(scroll, 1);
    outer->addSpacing(14);

    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(6);
    buttons_->addStretch(1);
    outer->addLayout(buttons_);

    // A child gets no resize event when its parent grows, so the window itself is watched; the
    // body is watched because its LayoutRequest tells that the content needs another size.
    window->installEventFilter(this);
    body->installEventFilter(this);
    hide();
}

QPushButton* OverlayDialog::addButton(const char* objectName, Role role) {
    auto* b = new QPushButton(box_);
    b->setObjectName(objectName);
    b->setProperty("primary", role == Role::Primary);
    b->setAutoDefault(false);
    buttons_->addWidget(b);
    // A later button of the same role replaces the earlier one as the target of the key.
    if (role == Role::Primary) primary_ = b;
    if (role == Role::Cancel) cancel_ = b;
    return b;
}

QGridLayout* OverlayDialog::addTable() {
    // The dialog is the parent only until addWidget() below, which moves the box under the body so
    // that it scrolls with the content.
    auto* box = new QWidget(this);
    auto* table = new QGridLayout(box);
    table->setContentsMargins(0, 0, 0, 0);
    table->setHorizontalSpacing(16);
    table->setVerticalSpacing(6);
    table->setColumnStretch(1, 1);
    content_->addWidget(box);
    return table;
}

bool OverlayDialog::handleKey(const QKeyEvent& event) {
    // The keypad flag is let through because Enter on the number pad carries it; with Shift, Ctrl
    // or Alt held the key is not the dialog's.
    if (!isVisible() || event.modifiers() & ~Qt::KeypadModifier) return false;
    QPushButton* button = nullptr;
    if (event.key() == Qt::Key_Escape) button = cancel_;
    // Enter in a text of several lines is a new line.
    QWidget* focus = QApplication::focusWidget();
    // Both casts give null when no widget has the focus, so Enter then goes to the primary button.
    bool multiLine = qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus);
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && !multiLine) button = primary_;
    if (!button || !button->isVisible() || !button->isEnabled()) return false;
    button->click();
    return true;
}

void OverlayDialog::present() {
    // While the dialog is hidden, eventFilter() ignores changes of size, so the box has to be
    // placed afresh each time it is shown.
    show();
    raise();
    place();
}

void OverlayDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 140));  // black at 55 %
}

bool OverlayDialog::eventFilter(QObject* watched, QEvent* event) {
    // The window's size, or the content's, changes where the box goes.
    bool resized = watched == parent() && event->type() == QEvent::Resize;
    bool relaid = watched == body_ && event->type() == QEvent::LayoutRequest;
    if ((resized || relaid) && isVisible()) place();
    return QWidget::eventFilter(watched, event);
}

void OverlayDialog::place() {
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    // A maximum of 640 in a window 600 wide gives min(640, 568) = 568, which leaves 16 free on
    // either side.
    int width = std::min(maxWidth_, window->width() - kSideRoom);
    box_->setFixedWidth(width);
    // As tall as the content wants, scrolling only beyond what the window allows.
    body_->layout()->activate();
    // Activating redoes a layout that was invalidated, so the hints read below belong to the
    // present content.
    box_->layout()->activate();
    // The box's hint counts the scroll area's own hint, which Qt caps, so it is swapped for the
    // body's full height. With hints of 300 for the box, 200 for the scroll area and 350 for the
    // body this gives 300 - 200 + 350 + 2 = 452; a window 500 high allows 436, and the body
    // scrolls.
    int wanted = box_->layout()->sizeHint().height() - scroll_->sizeHint().height() + body_->sizeHint().height() + 2;
    int height = std::min(wanted, window->height() - kTopRoom);
    box_->setGeometry((window->width() - width) / 2, (window->height() - height) / 2, width, height);
}

}  // namespace plivora::app
