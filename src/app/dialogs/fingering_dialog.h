/*
 * Declares a dialog that holds fingering choices not yet applied, next to the widgets that show
 * them.
 */
#pragma once

#include <QList>

#include "app/dialogs/overlay_dialog.h"
#include "app/shell/editor_controller.h"
#include "project/fingering_preferences.h"

class QGridLayout;
class QLabel;

namespace plivora::app {

class SegmentedControl;

// Tunes the automatic fingering; applying re-arranges the piece.
class FingeringDialog : public OverlayDialog {
    Q_OBJECT
public:
    FingeringDialog(EditorController& editor, QWidget* window);

    void start() override;
    void retranslate() override;
    const ResolvedFingering& values() const { return values_; }

private:
    void showValues();

    EditorController& editor_;
    // Refilled from the project by start; the project's own preferences stay untouched until
    // Apply.
    ResolvedFingering values_;
    QGridLayout* table_;
    // The same index in `labels_` and `controls_` means the same preference row.
    QList<QLabel*> labels_;
    QList<SegmentedControl*> controls_;
    QLabel* hint_;
    QPushButton* defaults_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

}  // namespace plivora::app
