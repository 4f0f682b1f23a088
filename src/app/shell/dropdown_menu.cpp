#include "app/shell/dropdown_menu.h"

#include <algorithm>

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/shell/style.h"

namespace plivora::app {

namespace {

constexpr int kGap = 6;  // between button and menu
constexpr int kMenuWidth = 280;
constexpr int kShadow = 24;  // room around the panel for its shadow

}  // namespace

// A Qt popup window: the window system closes it on a press elsewhere, and it
// closes itself on Escape.
class DropdownMenu::Popup : public QWidget {
public:
    explicit Popup(DropdownMenu* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), owner_(owner) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(kShadow, kShadow / 3, kShadow, kShadow);
        panel = new QFrame(this);
        panel->setObjectName("dropdownPanel");
        auto* shadow = new QGraphicsDropShadowEffect(panel);
        shadow->setOffset(0, 8);
        shadow->setBlurRadius(24);
        shadow->setColor(QColor(0, 0, 0, 115));
        panel->setGraphicsEffect(shadow);
        outer->addWidget(panel);
    }
    QFrame* panel = nullptr;

protected:
    // A press on the owning button closes the menu and must not reach the
    // button as well, or it would open again at once.
    void mousePressEvent(QMouseEvent* event) override {
        QRect button(owner_->mapToGlobal(QPoint(0, 0)), owner_->size());
        setAttribute(Qt::WA_NoMouseReplay, button.contains(event->globalPosition().toPoint()));
        QWidget::mousePressEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        owner_->setChecked(false);
    }

private:
    DropdownMenu* owner_;
};

DropdownMenu::DropdownMenu(Entries entries, QWidget* parent) : QPushButton(parent), popup_(new Popup(this)) {
    setCheckable(true);
    panel_ = popup_->panel;
    QBoxLayout* layout = entries == Entries::Stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(panel_))
                                                     : static_cast<QBoxLayout*>(new QHBoxLayout(panel_));
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    stacked_ = entries == Entries::Stacked;
    if (stacked_) panel_->setFixedWidth(kMenuWidth);
    // A press on the button while the popup is open reaches the popup first,
    // which closes; the button must not open it again.
    connect(this, &QPushButton::clicked, this, [this](bool checked) { checked ? open() : close(); });
}

QBoxLayout* DropdownMenu::entries() const { return static_cast<QBoxLayout*>(panel_->layout()); }

QPushButton* DropdownMenu::addCommand(const QString& objectName, std::function<void()> command) {
    auto* entry = new QPushButton(panel_);
    entry->setObjectName(objectName);
    entries()->addWidget(entry);
    connect(entry, &QPushButton::clicked, this, [this, command = std::move(command)] {
        close();
        command();
    });
    return entry;
}

bool DropdownMenu::isOpen() const { return popup_->isVisible(); }

void DropdownMenu::open() {
    if (stacked_) {
        // As wide as its longest command or list, in whatever language.
        int widest = 0;
        for (const QWidget* entry : panel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (qobject_cast<const QPushButton*>(entry) || qobject_cast<const QComboBox*>(entry))
                widest = std::max(widest, entry->sizeHint().width());
        const QMargins margins = panel_->layout()->contentsMargins();
        panel_->setFixedWidth(std::max(kMenuWidth, widest + margins.left() + margins.right()));
    }
    popup_->adjustSize();
    QPoint below = mapToGlobal(QPoint(0, height() + kGap)) - QPoint(kShadow, kShadow / 3);
    popup_->move(below);
    popup_->show();
    setChecked(true);
}

void DropdownMenu::close() {
    popup_->hide();
    setChecked(false);
}

}  // namespace plivora::app
