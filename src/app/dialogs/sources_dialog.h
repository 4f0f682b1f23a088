#pragma once

#include <QList>

#include "app/dialogs/overlay_dialog.h"
#include "app/shell/editor_controller.h"
#include "editor/workflows/file_commands.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;

namespace plivora::app {

class SegmentedControl;

// The staves-and-hands dialog: which staff or track goes to which hand, and,
// for an import, the instrument and left-hand system, with a live preview.
class SourcesDialog : public OverlayDialog {
    Q_OBJECT
public:
    SourcesDialog(EditorController& editor, QWidget* window);

    // Starts from the pending project (`dialog::Sources`).
    void start() override;
    void retranslate() override;
    const SourcesChoice& choice() const { return choice_; }

private:
    void buildRows();
    void preview();

    EditorController& editor_;
    SourcesChoice choice_;
    bool importing_ = false;
    QWidget* lists_;
    QComboBox* instrument_;
    QComboBox* leftSystem_;
    QGridLayout* table_;
    QList<SegmentedControl*> choices_;
    QList<QLabel*> results_;
    QCheckBox* singleNoteChords_;
    QLabel* singleHint_;
    QCheckBox* accompany_;
    QLabel* none_;
    QLabel* summary_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

}  // namespace plivora::app
