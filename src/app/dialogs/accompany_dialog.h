#pragma once

#include <QList>

#include "app/dialogs/overlay_dialog.h"
#include "app/shell/editor_controller.h"
#include "editor/workflows/accompany_command.h"

class QCheckBox;
class QGridLayout;
class QLabel;

namespace plivora::app {

class SegmentedControl;

// Writes the left hand from the chord symbols: style, range, alternating
// bass and articulation, with what applying would write.
class AccompanyDialog : public OverlayDialog {
    Q_OBJECT
public:
    AccompanyDialog(EditorController& editor, QWidget* window);

    void start() override;
    void retranslate() override;
    const AccompanyChoice& choice() const { return choice_; }

private:
    void preview();

    EditorController& editor_;
    AccompanyChoice choice_;
    QList<QLabel*> labels_;
    SegmentedControl* style_;
    SegmentedControl* range_;
    SegmentedControl* articulation_;
    QCheckBox* alternate_;
    QLabel* notes_;
    QLabel* summary_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

}  // namespace plivora::app
