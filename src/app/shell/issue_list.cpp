/*
 * Shows the problems found in the present project as a list of places and messages, and selects
 * the notes of a clicked entry. A project change makes the widget fetch the derived issues,
 * compare them with those on screen and, if they differ, turn them into translated rows for the
 * model. The delegate measures and paints each row from the model's roles, and the view adds up
 * those heights to fix its own. The rows must be in the model before the height is fitted.
 */
#include "app/shell/issue_list.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/shell/style.h"
#include "project/bars.h"

namespace plivora::app {

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

void IssueModel::setRows(std::vector<Row> rows) {
    // A reset makes the view drop its layout and its indexes, so equal rows are left alone.
    if (rows == rows_) return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int IssueModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant IssueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = rowAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.text;
        case kAtRole:
            return row.at;
        case kErrorRole:
            return row.error;
        default:
            return {};
    }
}

QSize IssueDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The floor is 110 + 2 * 6 + 8 + 40 = 170 pixels, which leaves the message at least 40 to wrap
    // in, even before the view has a real width.
    const int width = std::max(view_->viewport()->width(), kAtWidth + 2 * kPadX + kGap + 40);
    const QFontMetrics metrics(option.font);
    // A viewport 400 wide leaves 400 - 12 - 110 - 8 = 270 for the message. The height of 1 << 20
    // below is only room enough for the wrapped text never to be cut while it is measured.
    const int textWidth = width - 2 * kPadX - kAtWidth - kGap;
    const QRect text = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), kTextFlags, index.data().toString());
    const QRect at =
        metrics.boundingRect(QRect(0, 0, kAtWidth, 1 << 20), kTextFlags, index.data(IssueModel::kAtRole).toString());
    // The taller of the two columns decides, and an empty row still gets one line. With 16 pixel
    // lines, a message of two lines gives 32 + 8 = 40.
    return {width, std::max({text.height(), at.height(), metrics.height()}) + 2 * kPadY};
}

void IssueDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(style::kSurface2);
        painter->drawRoundedRect(QRectF(option.rect), 5, 5);
    }
    painter->setFont(option.font);
    // The paddings, column widths and text flags must be the ones `sizeHint` measures with, or the
    // text wraps differently here and runs out of its row.
    const QRect inner = option.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    painter->setPen(style::kMuted);
    painter->drawText(QRect(inner.left(), inner.top(), kAtWidth, inner.height()), kTextFlags,
                      index.data(IssueModel::kAtRole).toString());
    painter->setPen(index.data(IssueModel::kErrorRole).toBool() ? style::kError : style::kWarning);
    painter->drawText(inner.adjusted(kAtWidth + kGap, 0, 0, 0), kTextFlags, index.data().toString());
    painter->restore();
}

IssueView::IssueView(QWidget* parent) : QListView(parent) {
    setObjectName("issueView");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    setItemDelegate(new IssueDelegate(this));
}

QSize IssueView::sizeHint() const {
    int height = 0;
    if (model())
        for (int row = 0; row < model()->rowCount(); ++row) height += sizeHintForRow(row);
    return {QListView::sizeHint().width(), height + 2 * frameWidth()};
}

void IssueView::fitHeight() {
    const int height = sizeHint().height();
    // `setFixedHeight` can cause another resize event, which calls this again; the remembered
    // height ends that round. It starts at -1, so the first fit is applied even for a height of 0.
    if (height == fitted_) return;
    fitted_ = height;
    setFixedHeight(height);
}

void IssueView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // A new width wraps the messages anew.
    scheduleDelayedItemsLayout();
    fitHeight();
}

IssueList::IssueList(EditorController& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    heading_ = new QLabel(this);
    heading_->setObjectName("issuesHeading");
    heading_->setProperty("panelHeading", true);
    layout->addWidget(heading_);
    empty_ = new QLabel(this);
    empty_->setObjectName("noIssues");
    empty_->setProperty("muted", true);
    layout->addWidget(empty_);
    model_ = new IssueModel(this);
    view_ = new IssueView(this);
    view_->setModel(model_);
    layout->addWidget(view_);
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        const std::vector<int>& ids = model_->rowAt(index.row()).noteIds;
        // An entry without notes leaves the present selection as it is.
        if (!ids.empty()) editor_.select(ids, SelectMode::Replace);
    });
    connect(&editor_, &EditorController::projectChanged, this, &IssueList::showIssues);
    connect(&editor_, &EditorController::languageChanged, this, &IssueList::retranslate);
    retranslate();
}

void IssueList::retranslate() {
    // The issues themselves do not depend on the language, so without this the comparison in
    // `showIssues` would keep the old texts.
    filled_ = false;
    showIssues();
}

void IssueList::showIssues() {
    const std::shared_ptr<const ProjectDerived> derived = editor_.derived();
    std::vector<ShownIssue> now = derived ? derived->issues : std::vector<ShownIssue>{};
    // `projectChanged` also comes for a new file name or an import, when the issues are often the
    // same.
    if (filled_ && now == issues_) return;  // the same list: nothing to redraw
    filled_ = true;
    issues_ = std::move(now);
    const int total = static_cast<int>(issues_.size());
    // The heading counts them all, so it says when the list below stops short.
    QString heading = editor_.text("issues", {{"count", std::to_string(total)}});
    // With 250 issues the heading counts 250 and adds that the first 100 are shown; with exactly
    // 100 it adds nothing.
    if (total > kShown) heading += " · " + editor_.text("issuesFirstShown", {{"count", std::to_string(kShown)}});
    heading_->setText(heading);
    empty_->setText(editor_.text("noIssues"));
    empty_->setVisible(total == 0);
    const ProjectPtr& project = editor_.project();
    std::vector<IssueModel::Row> rows;
    for (int i = 0; i < std::min(total, kShown); ++i) {
        const ShownIssue& issue = issues_[static_cast<std::size_t>(i)];
        BarBeat at = project ? barBeatOf(issue.tick, project->ppq, project->timeSignatures) : BarBeat{1, 1};
        rows.push_back({editor_.text("barBeat", {{"bar", std::to_string(at.bar)}, {"beat", std::to_string(at.beat)}}),
                        QString::fromStdString(editor_.translator().textOr("issue." + issue.code, issue.code)),
                        issue.level == IssueLevel::Error, issue.noteIds});
    }
    model_->setRows(std::move(rows));
    // The view gives way to the "no issues" label when the list is empty, and its height is fitted
    // last because it is measured from the new rows.
    view_->setVisible(!issues_.empty());
    view_->fitHeight();
}

}  // namespace plivora::app
