#pragma once

#include <QAbstractScrollArea>

#include <memory>
#include <optional>
#include <set>

#include "app/shell/editor_controller.h"
#include "editor/view_models/roll_model.h"

namespace plivora::app {

class PlaybackController;

// Something drawn at the top of the roll's area on the roll's time axis (the
// staff): its height, the gutter it needs on the left, and its own pointer.
class RollTopLayer {
public:
    virtual ~RollTopLayer() = default;
    virtual int height() const = 0;
    virtual int gutter() const = 0;
    // Paints the stretch [left, left + width) of the content (x from the left
    // edge of the gutter), with the layer's top at y 0.
    virtual void paint(QPainter& p, double left, double width) = 0;
    // Pointer events at content x and layer y.
    virtual void press(double x, double y, Qt::KeyboardModifiers mods) = 0;
    virtual void doubleClick(double x, double y) = 0;
    virtual void move(double x, double y) = 0;
    virtual void release(double x, double y) = 0;
    virtual void leave() = 0;
};

// The piano roll with its header and the expression lane, in one area that
// scrolls both ways: the header (and the layer above it) stay at the top, the
// lane at the bottom, the octave labels at the left. Only what is visible is
// painted, so memory stays flat whatever the piece's length.
class PianoRoll : public QAbstractScrollArea {
    Q_OBJECT
public:
    PianoRoll(EditorController& editor, PlaybackController& playback, QWidget* parent = nullptr);
    ~PianoRoll() override;

    void setTopLayer(RollTopLayer* layer);
    RollTopLayer* topLayer() const { return top_; }
    const RollGeometry* geometry() const { return geometry_.get(); }
    // Where a point of the roll (x from the first tick, y from the top of the
    // header) or of the lane (y from its top) is in the viewport now.
    QPointF rollToView(double x, double y) const;
    QPointF laneToView(double x, double y) const;
    int gutter() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Region { Top, Header, Rows, Lane };
    struct Gesture;

    void rebuild();
    void updateScrollBars();
    void scrollAfterOpen();
    void centreFirstScreen();
    void followPlayhead();
    Region regionAt(QPointF view) const;
    double rollX(QPointF view) const;
    double rollY(QPointF view) const;
    double rowsY(QPointF view) const;  // y on the rows' axis, above them too
    bool inside(QPointF view) const;
    double laneY(QPointF view) const;
    int topHeight() const;
    int rowsTop() const;
    int laneTop() const;
    void pressHeader(double x, double y);
    void pressRows(QMouseEvent* event, double x, double y);
    void pressLane(QMouseEvent* event, double x, double y);
    void finishGesture(bool apply);

    EditorController& editor_;
    PlaybackController& playback_;
    RollTopLayer* top_ = nullptr;
    ProjectPtr shownProject_;
    double shownZoom_ = 0;
    std::unique_ptr<RollGeometry> geometry_;
    std::set<int> errors_;
    int openCount_ = -1;
    bool followsOpen_ = false;  // the view shows the open's centring, untouched
    bool centring_ = false;
    std::unique_ptr<Gesture> gesture_;
};

}  // namespace plivora::app
