#pragma once

#include "app/dialogs/overlay_dialog.h"
#include "app/shell/editor_controller.h"
#include "edit/mark_operations.h"

class QLabel;
class QLineEdit;

namespace plivora::app {

// The texts printed on the score; an export for the player waits for it when
// the title or the composer is missing, and then both are required.
class ScoreInfoDialog : public OverlayDialog {
    Q_OBJECT
public:
    ScoreInfoDialog(EditorController& editor, QWidget* window);

    // Fills the fields from the present project (`dialog::ScoreInfo`).
    void start() override;
    void retranslate() override;
    ScoreInfo info() const;

signals:
    // Apply with every required field filled.
    void applied(const ScoreInfo& info);
    void cancelled();

private:
    void apply();

    EditorController& editor_;
    bool required_ = false;
    QLabel* labels_[5];
    QLineEdit* fields_[5];
    QLabel* hint_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

}  // namespace plivora::app
