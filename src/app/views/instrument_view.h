#pragma once

#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <optional>

#include "editor/view_models/instrument_picture_model.h"
#include "render/instrument_painter.h"

namespace plivora::app {

class EditorController;
class PlaybackController;

// The whole accordion in the right column. Its buttons light up for the
// selection or, while playing, for what sounds and what comes next; a click
// on a button assigns it to the selected notes.
class InstrumentViewWidget : public QWidget {
    Q_OBJECT
public:
    InstrumentViewWidget(EditorController& editor, PlaybackController& playback, QWidget* parent = nullptr);

    double zoom() const { return kPictureZooms[zoomIndex_]; }
    void setZoomIndex(std::size_t index);
    // Where the button of a hand is drawn now, in widget pixels.
    std::optional<QPointF> buttonPoint(Hand hand, const std::string& buttonId) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The picture of this frame: instrument, states and where it lies.
    struct Frame {
        render::InstrumentScene scene;
        PictureRect content;
        InstrumentLayout layout;
    };
    std::optional<Frame> frame() const;
    void placeZoomControl();

    EditorController& editor_;
    PlaybackController& playback_;
    render::InstrumentPainter painter_;
    QPixmap background_;
    std::size_t zoomIndex_ = 0;
    QWidget* zoomBox_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
};

}  // namespace plivora::app
