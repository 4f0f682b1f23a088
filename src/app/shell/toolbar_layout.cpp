/*
 * Flows groups of controls into rows and measures how tall the result is at a given width. One
 * routine does both: setGeometry runs it to place the items, heightForWidth runs it without
 * placing, so the reported height follows the same row breaks as the placement. The layout owns
 * its items and deletes them with itself.
 */
#include "app/shell/toolbar_layout.h"

#include <QWidget>

namespace plivora::app {

namespace {

// A group that wraps its own controls is taller when it is narrower.
int heightAt(QLayoutItem* item, int width) {
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

}  // namespace

ToolbarLayout::ToolbarLayout(QWidget* parent, int groupGap, int rowGap, bool spread)
    : QLayout(parent), groupGap_(groupGap), rowGap_(rowGap), spread_(spread) {}

ToolbarLayout::~ToolbarLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void ToolbarLayout::addItem(QLayoutItem* item) { items_.append(item); }

void ToolbarLayout::addLayout(QLayout* layout) {
    addChildLayout(layout);
    addItem(layout);
}

// Hands the item over without deleting it. The null for an index out of range is what ends the
// destructor's loop.
QLayoutItem* ToolbarLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize ToolbarLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : items_) {
        width += item->sizeHint().width() + (width ? groupGap_ : 0);
        height = std::max(height, item->sizeHint().height());
    }
    QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

// The widest item sets the width, since wrapping can give each group a row of its own.
QSize ToolbarLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void ToolbarLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Rows of whole groups; in each row the free width goes evenly between its
// groups, so the first starts at the left edge and the last ends at the right.
int ToolbarLayout::arrange(const QRect& rect, bool place) const {
    QRect area = rect.marginsRemoved(contentsMargins());
    QList<QList<QLayoutItem*>> rows(1);
    int used = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        int width = item->sizeHint().width();
        // The first item of a row is taken even when it is wider than the area; line breaks come
        // only before later ones. Widths 100, 200 and 100 with a gap of 10 need 420, so at 350 the
        // third wraps.
        if (!rows.back().isEmpty() && used + groupGap_ + width > area.width()) {
            rows.append(QList<QLayoutItem*>());
            used = 0;
        }
        used += (rows.back().isEmpty() ? 0 : groupGap_) + width;
        rows.back().append(item);
    }
    int y = area.y();
    for (const QList<QLayoutItem*>& row : rows) {
        int rowHeight = 0;
        int total = 0;
        for (QLayoutItem* item : row) {
            rowHeight = std::max(rowHeight, heightAt(item, std::min(item->sizeHint().width(), area.width())));
            total += item->sizeHint().width();
        }
        int gaps = static_cast<int>(row.size()) - 1;
        // The same three widths in an area of 500 leave 100 spare, so two gaps of 50 and starts at
        // 0, 150 and 400.
        int spare = std::max(0, area.width() - total);
        int gap = gaps > 0 ? (spread_ ? std::max(groupGap_, spare / gaps) : groupGap_) : 0;
        int x = area.x();
        for (QLayoutItem* item : row) {
            int width = std::min(item->sizeHint().width(), area.width());
            if (place) item->setGeometry(QRect(x, y, width, rowHeight));
            x += width + gap;
        }
        y += rowHeight + rowGap_;
    }
    QMargins m = contentsMargins();
    // Takes back the gap added after the last row. Without items the one empty row leaves just the
    // margins.
    return y - rowGap_ - area.y() + m.top() + m.bottom();
}

}  // namespace plivora::app
