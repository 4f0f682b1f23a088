#pragma once

#include <QWidget>

#include <vector>

#include "app/shell/editor_controller.h"
#include "player/shown_issues.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace plivora::app {

// The issue list under the panel: its heading with the count, then the first
// 100 entries, errors and warnings in their colours; a click selects the
// entry's notes. Rows are made once and only refilled when the list changes.
class IssueList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShown = 100;
    explicit IssueList(EditorController& editor, QWidget* parent = nullptr);

    void retranslate();
    // The entries on screen now.
    int shownCount() const { return shown_; }

private:
    void showIssues();
    QPushButton* row(int index);

    EditorController& editor_;
    QLabel* heading_;
    QLabel* empty_;
    QVBoxLayout* rows_;
    std::vector<QPushButton*> buttons_;
    std::vector<ShownIssue> issues_;
    bool filled_ = false;
    int shown_ = 0;
};

}  // namespace plivora::app
