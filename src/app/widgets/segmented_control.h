#pragma once

#include <QButtonGroup>
#include <QWidget>

namespace plivora::app {

// A choice among a few values: buttons 28 high joined edge to edge, the outer
// corners rounded, the chosen one "on".
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(int count, QWidget* parent = nullptr);

    void setTexts(const QStringList& texts);
    void setChosen(int index);
    int chosen() const { return group_.checkedId(); }
    QAbstractButton* button(int index) const { return group_.button(index); }

signals:
    void chosenChanged(int index);

private:
    QButtonGroup group_;
};

}  // namespace plivora::app
