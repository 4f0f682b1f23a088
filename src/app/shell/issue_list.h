#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <vector>

#include "app/shell/editor_controller.h"
#include "player/shown_issues.h"

class QLabel;

namespace plivora::app {

// The entries of the issue list: per row the message (display role), where it
// is ("bar 3, beat 2", kAtRole) and whether it is an error (kErrorRole).
class IssueModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { kAtRole = Qt::UserRole + 1, kErrorRole };
    struct Row {
        QString at;
        QString text;
        bool error = false;
        std::vector<int> noteIds;
        bool operator==(const Row&) const = default;
    };
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row; nothing happens when they are the same.
    void setRows(std::vector<Row> rows);
    const Row& rowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Row> rows_;
};

// A row drawn as two columns: the place in a muted column of its own, then the
// message wrapped to the rest of the width in the colour of its level. A row is
// as high as its wrapped message.
class IssueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kAtWidth = 110;
    static constexpr int kPadX = 6;
    static constexpr int kPadY = 4;
    static constexpr int kGap = 8;
    explicit IssueDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QListView* view_;
};

// The list itself: never scrolls on its own, it is as high as its rows and the
// panel around it scrolls.
class IssueView : public QListView {
    Q_OBJECT
public:
    explicit IssueView(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Fits the height to the rows at the present width.
    void fitHeight();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int fitted_ = -1;
};

// The issue list under the panel: its heading with the count, then the first
// 100 entries, errors and warnings in their colours; a click selects the
// entry's notes.
class IssueList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShown = 100;
    explicit IssueList(EditorController& editor, QWidget* parent = nullptr);

    void retranslate();
    // The entries on screen now.
    int shownCount() const { return model_->rowCount(); }
    IssueView* view() const { return view_; }

private:
    void showIssues();

    EditorController& editor_;
    QLabel* heading_;
    QLabel* empty_;
    IssueModel* model_;
    IssueView* view_;
    std::vector<ShownIssue> issues_;
    bool filled_ = false;
};

}  // namespace plivora::app
