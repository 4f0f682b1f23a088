/*
 * Builds a row of checkable buttons in an exclusive group, using the position from 0 to count - 1
 * as the group id, so that texts, choice and signal all speak of the same index. Clicks go out
 * through chosenChanged; a choice made in code does not.
 */
#include "app/widgets/segmented_control.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace plivora::app {

SegmentedControl::SegmentedControl(int count, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group_.setExclusive(true);
    for (int i = 0; i < count; ++i) {
        auto* b = new QPushButton(this);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty("segment", i == 0 ? (count == 1 ? "only" : "first") : i == count - 1 ? "last" : "middle");
        group_.addButton(b, i);
        layout->addWidget(b);
    }
    connect(&group_, &QButtonGroup::idClicked, this, &SegmentedControl::chosenChanged);
}

void SegmentedControl::setTexts(const QStringList& texts) {
    // Texts beyond the last button are dropped, and buttons without a text keep theirs.
    for (int i = 0; i < texts.size(); ++i)
        if (QAbstractButton* b = group_.button(i)) b->setText(texts[i]);
}

void SegmentedControl::setChosen(int index) {
    QSignalBlocker quiet(&group_);
    if (QAbstractButton* b = group_.button(index)) b->setChecked(true);
}

}  // namespace plivora::app
