#include "app/shell/issue_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "project/bars.h"

namespace plivora::app {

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
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    layout->addLayout(rows_);
    connect(&editor_, &EditorController::projectChanged, this, &IssueList::showIssues);
    connect(&editor_, &EditorController::languageChanged, this, &IssueList::retranslate);
    retranslate();
}

// One full-width row: the bar and beat in a muted column, then the message.
QPushButton* IssueList::row(int index) {
    while (static_cast<int>(buttons_.size()) <= index) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString("issue%1").arg(buttons_.size()));
        button->setProperty("issueRow", true);
        button->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QHBoxLayout(button);
        layout->setContentsMargins(6, 4, 6, 4);
        layout->setSpacing(8);
        auto* at = new QLabel(button);
        at->setObjectName("issueAt");
        at->setProperty("muted", true);
        at->setMinimumWidth(110);
        auto* text = new QLabel(button);
        text->setObjectName("issueText");
        text->setWordWrap(true);
        layout->addWidget(at);
        layout->addWidget(text, 1);
        const int i = static_cast<int>(buttons_.size());
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (i < static_cast<int>(issues_.size()) && !issues_[static_cast<std::size_t>(i)].noteIds.empty())
                editor_.select(issues_[static_cast<std::size_t>(i)].noteIds, SelectMode::Replace);
        });
        rows_->addWidget(button);
        buttons_.push_back(button);
    }
    return buttons_[static_cast<std::size_t>(index)];
}

void IssueList::retranslate() {
    filled_ = false;
    showIssues();
}

void IssueList::showIssues() {
    const ProjectDerived* derived = editor_.derived();
    std::vector<ShownIssue> now = derived ? derived->issues : std::vector<ShownIssue>{};
    if (filled_ && now == issues_) return;  // the same list: nothing to redraw
    filled_ = true;
    issues_ = std::move(now);
    const int total = static_cast<int>(issues_.size());
    // The heading counts them all, so it says when the list below stops short.
    QString heading = editor_.text("issues", {{"count", std::to_string(total)}});
    if (total > kShown) heading += " · " + editor_.text("issuesFirstShown", {{"count", std::to_string(kShown)}});
    heading_->setText(heading);
    empty_->setText(editor_.text("noIssues"));
    empty_->setVisible(total == 0);
    shown_ = std::min(total, kShown);
    const ProjectPtr& project = editor_.project();
    for (int i = 0; i < shown_; ++i) {
        const ShownIssue& issue = issues_[static_cast<std::size_t>(i)];
        QPushButton* button = row(i);
        BarBeat at = project ? barBeatOf(issue.tick, project->ppq, project->timeSignatures) : BarBeat{1, 1};
        button->findChild<QLabel*>("issueAt")->setText(
            editor_.text("barBeat", {{"bar", std::to_string(at.bar)}, {"beat", std::to_string(at.beat)}}));
        auto* text = button->findChild<QLabel*>("issueText");
        text->setText(QString::fromStdString(editor_.translator().textOr("issue." + issue.code, issue.code)));
        const char* level = issue.level == IssueLevel::Error ? "error" : "warning";
        if (text->property("level").toString() != level) {
            text->setProperty("level", level);
            text->style()->unpolish(text);
            text->style()->polish(text);
        }
        button->setVisible(true);
    }
    for (std::size_t i = static_cast<std::size_t>(shown_); i < buttons_.size(); ++i) buttons_[i]->setVisible(false);
}

}  // namespace plivora::app
