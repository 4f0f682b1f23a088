#pragma once

#include <QLayout>
#include <QList>

namespace plivora::app {

// Lays the toolbar's groups out in one row when they fit, spread to both
// ends, and wraps them into more rows otherwise. Without `spread` the items
// keep their gap and start at the left: a group whose controls wrap, as the
// long texts of some languages make them.
class ToolbarLayout : public QLayout {
public:
    ToolbarLayout(QWidget* parent, int groupGap, int rowGap, bool spread = true);
    ~ToolbarLayout() override;

    void addItem(QLayoutItem* item) override;
    void addLayout(QLayout* layout);
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    int groupGap_;
    int rowGap_;
    bool spread_;
};

}  // namespace plivora::app
