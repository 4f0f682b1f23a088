#pragma once

#include <QScrollArea>

#include "app/shell/editor_controller.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace plivora::app {

class IssueList;

// The side panel under the instrument: the register of a bar, the selected
// notes with every per-note command, the ornament box, and the issue list.
// Its widgets are made once and updated in place.
class SelectionPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit SelectionPanel(EditorController& editor, QWidget* parent = nullptr);
    void retranslate();

private:
    QWidget* buildRegister(QWidget* parent);
    QWidget* buildSelected(QWidget* parent);
    QWidget* row(QWidget* parent, const char* labelName, QLabel** label);
    QPushButton* button(QWidget* parent, const char* name, std::function<void(EditorState&)> command);
    void showRegister();
    void showSelection();
    void commitLabelField();
    void edit(const std::function<void(EditorState&)>& command);

    EditorController& editor_;
    QWidget* register_;
    QLabel* registerHeading_;
    QComboBox* registerList_;
    QPushButton* registerClose_;
    QWidget* selected_;
    QLabel* selectedHeading_;
    QLabel* pitches_;
    std::map<std::string, QLabel*> rowLabels_;
    std::map<std::string, QPushButton*> buttons_;
    QPushButton* fingers_[5];
    QLineEdit* labelField_;
    QLabel* lockedLabel_;
    QLabel* skippedLabel_;
    QPushButton* skip_;
    QWidget* ornamentBox_;
    QLabel* ornamentText_;
    QPushButton* ornamentSelect_;
    QPushButton* ornamentFold_;
    QComboBox* ornamentVariant_;
    QLabel* assignHint_;
    QLabel* nothingSelected_;
    IssueList* issues_;
    QLabel* hint_;
    std::string shownLabel_;  // the label the field was last filled with
    Tick shownLabelTick_ = -1;
};

}  // namespace plivora::app
