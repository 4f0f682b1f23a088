#pragma once

#include <QFrame>

#include "app/shell/editor_controller.h"
#include "app/shell/playback_controller.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace plivora::app {

// Under the piano roll: Play/Pause, To start, where the playhead is, and the
// notes and errors of the arrangement.
class TransportBar : public QFrame {
    Q_OBJECT
public:
    TransportBar(EditorController& editor, PlaybackController& playback, QWidget* parent = nullptr);
    void retranslate();

private:
    void showPlaying();
    void showPlayhead();
    void showSummary();

    EditorController& editor_;
    PlaybackController& playback_;
    QPushButton* play_;
    QPushButton* toStart_;
    QCheckBox* room_;
    QLabel* barBeat_;
    QLabel* summary_;
};

}  // namespace plivora::app
