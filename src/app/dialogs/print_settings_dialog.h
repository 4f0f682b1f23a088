/*
 * Declares a dialog that keeps print settings of its own beside the controls that edit them, so
 * that the project stays untouched until Apply.
 */
#pragma once

#include <QList>

#include "app/dialogs/overlay_dialog.h"
#include "app/shell/editor_controller.h"
#include "project/print_settings.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

namespace plivora::app {

class SegmentedControl;

// How the PDF and the MusicXML put the piece on paper.
class PrintSettingsDialog : public OverlayDialog {
    Q_OBJECT
public:
    PrintSettingsDialog(EditorController& editor, QWidget* window);

    void start() override;
    void retranslate() override;
    const PrintSettings& settings() const { return settings_; }

private:
    void showSettings();

    EditorController& editor_;
    // Replaced at each start(), changed by the controls' handlers and given to the project on
    // Apply.
    PrintSettings settings_;
    // The labels of the first three rows, in row order; retranslate() relies on that order.
    QList<QLabel*> labels_;
    SegmentedControl* layout_;
    QDoubleSpinBox* staffSize_;
    SegmentedControl* barNumbers_;
    QCheckBox* fingers_;
    QCheckBox* buttonRows_;
    QLabel* hint_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

}  // namespace plivora::app
