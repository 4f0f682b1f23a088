/*
 * Shows a project's notes as a scrollable roll, with a fixed header, an expression lane at the
 * bottom and an optional layer on top, and turns pointer input into edits. The editor controller's
 * signals drive it: a new project or zoom rebuilds the geometry, then the scroll ranges, and a
 * repaint reads both. Pointer positions are sorted by region and turned into roll or lane
 * coordinates. A press in the rows or the lane may start a gesture, which moves update and
 * paintEvent previews; the project stays as it is until finishGesture applies the result. Edits,
 * selections and seeks go out through the two controllers.
 */
#include "app/views/piano_roll.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "app/shell/playback_controller.h"
#include "arrange/bar_index.h"
#include "edit/editing.h"
#include "instrument/display_name.h"
#include "instrument/names.h"
#include "render/palette.h"
#include "render/roll_painter.h"

namespace plivora::app {

namespace {

constexpr double kFollowMargin = 40;  // the playhead may come this close to the right edge
constexpr double kFollowLead = 80;    // and is then put this far from the left edge

}  // namespace

// One pointer action in progress, from press to release or leave. The kind decides which fields
// count: a box uses press, now and toggle, a note drag uses press, now and drag, and a lane point
// uses curve, point and changed.
struct PianoRoll::Gesture {
    enum class Kind { Box, Drag, LanePoint };
    Kind kind = Kind::Box;
    QPointF press;  // roll coordinates (lane: y from the lane's top)
    QPointF now;
    bool toggle = false;  // Shift held for a box
    RollDrag drag;
    // A working copy of the whole expression curve. It is painted in place of the project's curve
    // and becomes an edit when the gesture is applied.
    std::vector<ExpressionPoint> curve;
    std::size_t point = 0;
    // Stays false when an existing lane point is pressed but not moved, so that such a click makes
    // no edit.
    bool changed = false;
};

PianoRoll::PianoRoll(EditorController& editor, PlaybackController& playback, QWidget* parent)
    : QAbstractScrollArea(parent), editor_(editor), playback_(playback) {
    setObjectName("pianoRoll");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, Qt sends moves only while a button is held, and the cursor could not
    // change over notes and their resize grips.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::CrossCursor);
    // Qt no longer clears the viewport before a paint, so paintEvent has to fill all of it itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    auto redraw = [this] { viewport()->update(); };
    // The rebuild comes first, because centring after an open reads the new geometry and is
    // clamped by the new scroll ranges. A changed open count tells a newly opened project from an
    // edit of the current one.
    connect(&editor_, &EditorController::projectChanged, this, [this] {
        rebuild();
        if (editor_.state().openCount() != openCount_)
            scrollAfterOpen();
        else
            followsOpen_ = false;  // an edit hides the message line; the view stays put
    });
    connect(&editor_, &EditorController::viewChanged, this, &PianoRoll::rebuild);
    connect(&editor_, &EditorController::selectionChanged, this, redraw);
    connect(&editor_, &EditorController::languageChanged, this, redraw);
    // Scrolling comes before the repaint request. The request is still needed when the view stays
    // where it is, since the playhead has moved within it.
    connect(&editor_, &EditorController::playheadChanged, this, [this] {
        followPlayhead();
        viewport()->update();
    });
    rebuild();
}

PianoRoll::~PianoRoll() = default;

// Keeps a plain pointer and doesn't take ownership, so the layer must outlive its use here. Null
// is allowed and gives a gutter and a top height of 0. The layer changes both the content width
// and the room for rows, hence the new scroll ranges.
void PianoRoll::setTopLayer(RollTopLayer* layer) {
    top_ = layer;
    updateScrollBars();
    viewport()->update();
}

int PianoRoll::gutter() const { return top_ ? top_->gutter() : 0; }
int PianoRoll::topHeight() const { return top_ ? top_->height() : 0; }
int PianoRoll::rowsTop() const { return topHeight() + static_cast<int>(roll::kHeaderHeight); }
// The lane sits at the bottom edge but never rises above the rows' top. In a very low viewport the
// rows then get a height of 0, not a negative one.
int PianoRoll::laneTop() const {
    return std::max(rowsTop(), viewport()->height() - static_cast<int>(roll::kLaneHeight));
}

// Geometry and the error notes are worked out once per project and zoom.
void PianoRoll::rebuild() {
    const ProjectPtr& project = editor_.project();
    double zoom = editor_.state().prefs().pxPerBeat;
    // Projects are compared by pointer, not by content, so an edit has to arrive as a new project
    // object to be seen here.
    if (project != shownProject_ || zoom != shownZoom_) {
        shownProject_ = project;
        shownZoom_ = zoom;
        geometry_ = project ? std::make_unique<RollGeometry>(*project, zoom) : nullptr;
        errors_.clear();
        // Collects the ids of notes named by issues of level Error; issues of other levels don't
        // mark notes. Without derived data the set stays empty.
        if (const std::shared_ptr<const ProjectDerived> derived = editor_.derived())
            for (const ShownIssue& issue : derived->issues)
                if (issue.level == IssueLevel::Error) errors_.insert(issue.noteIds.begin(), issue.noteIds.end());
        updateScrollBars();
    }
    // Runs even if nothing was rebuilt, as viewChanged may concern something other than the zoom,
    // such as the marked register bar.
    viewport()->update();
}

// Sets the ranges from the content and the viewport. Lowering a range below the current value
// makes Qt move the bar, which ends in scrollContentsBy and clears followsOpen_; resizeEvent
// guards against that.
void PianoRoll::updateScrollBars() {
    if (!geometry_) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    int contentWidth = gutter() + static_cast<int>(std::ceil(geometry_->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    // A notch of the wheel (three steps) moves the music by a beat.
    const int lines = std::max(1, QApplication::wheelScrollLines());
    // With 48 pixels per beat and 3 wheel lines a step is 16 pixels, so three steps make 48. The
    // outer maximum keeps the step at 1 pixel or more at a small zoom.
    horizontalScrollBar()->setSingleStep(
        std::max(1, static_cast<int>(std::lround(editor_.state().prefs().pxPerBeat / lines))));
    // Content 3000 wide in a viewport of 1000 scrolls from 0 to 2000; content that fits gets the
    // range 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    // The geometry's height includes the header, which doesn't scroll, so it is taken off before
    // comparing with the visible rows.
    int rows = static_cast<int>(geometry_->height() - roll::kHeaderHeight);
    int visible = laneTop() - rowsTop();
    verticalScrollBar()->setPageStep(std::max(1, visible));
    verticalScrollBar()->setRange(0, std::max(0, rows - visible));
    verticalScrollBar()->setSingleStep(static_cast<int>(roll::kRowHeight));
}

void PianoRoll::resizeEvent(QResizeEvent* event) {
    const bool follow = followsOpen_;  // a range that shrinks moves the view, but not the user
    // The ranges have to be brought up to date before centring, since setValue clamps to them. The
    // flag is put back after that, because the clamping may have cleared it.
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    followsOpen_ = follow;
    if (followsOpen_) centreFirstScreen();
}

// Called by Qt whenever a scroll bar's value changes. A move that doesn't come from
// centreFirstScreen ends the following of the open. The whole viewport is repainted, not shifted,
// because header, lane and octave labels stay in place.
void PianoRoll::scrollContentsBy(int, int) {
    if (!centring_) followsOpen_ = false;
    viewport()->update();
}

// After an open: back to the start, and the music of the first screen in the
// middle of the rows. Until the view is moved, used or edited, the centring
// follows its size: a file named at start-up opens before the layout has sized
// the roll, and the message line takes its height after the open.
void PianoRoll::scrollAfterOpen() {
    openCount_ = editor_.state().openCount();
    followsOpen_ = true;
    centreFirstScreen();
}

// Raises centring_ around its own setValue calls, so that scrollContentsBy doesn't take them for a
// move by the user and end the following. It can run again on each resize with the same outcome
// for the same size.
void PianoRoll::centreFirstScreen() {
    centring_ = true;
    horizontalScrollBar()->setValue(0);
    double visibleRows = laneTop() - rowsTop();
    double visibleWidth = viewport()->width() - gutter();
    // Before the layout has given the roll any room, only the horizontal position is reset; a
    // later resize does the rest.
    if (geometry_ && editor_.project() && visibleRows > 0 && visibleWidth > 0)
        if (auto band = firstScreenPitches(*editor_.project(), geometry_->scale(), visibleWidth, visibleRows)) {
            // The band's second pitch is the upper one and so has the smaller y. The header height
            // is taken off to get scroll positions, and the row height is added at the bottom to
            // include the lowest row in full.
            double bandTop = geometry_->y(band->second) - roll::kHeaderHeight;
            double bandBottom = geometry_->y(band->first) - roll::kHeaderHeight + roll::kRowHeight;
            // A band from 300 to 500 in 400 pixels of visible rows gives 400 - 200 = 200, which
            // leaves 100 pixels free above and below it. Near the ends the scroll bar clamps the
            // value.
            verticalScrollBar()->setValue(static_cast<int>(std::lround((bandTop + bandBottom) / 2 - visibleRows / 2)));
        }
    centring_ = false;
}

// Leaves the view alone while the playhead is within it and jumps once it gets out, so playback
// turns pages and doesn't scroll on every tick.
void PianoRoll::followPlayhead() {
    std::optional<Tick> playhead = editor_.playhead();
    if (!geometry_ || !playhead) return;
    double x = gutter() + geometry_->x(static_cast<double>(*playhead));
    double left = horizontalScrollBar()->value();
    // In a viewport 800 wide at scroll 0 the limit is 760. A playhead at 761 scrolls to 681 and
    // then stands 80 pixels from the left edge.
    if (x < left || x > left + viewport()->width() - kFollowMargin)
        horizontalScrollBar()->setValue(std::max(0, static_cast<int>(x - kFollowLead)));
}

// The scroll range covers the gutter too, so it is taken off here: with a gutter of 50 and a
// scroll of 200, view x 150 is roll x 300. Points over the gutter give a negative result at scroll
// 0.
double PianoRoll::rollX(QPointF view) const { return view.x() - gutter() + horizontalScrollBar()->value(); }

// Two mappings meet at rowsTop: above it the header is fixed and the scroll value must not count,
// below it the rows are scrolled.
double PianoRoll::rollY(QPointF view) const {
    if (view.y() < rowsTop()) return view.y() - topHeight();
    return rowsY(view);
}

// Uses the rows' mapping for every y, without the switch in rollY. A drag that goes up over the
// header therefore continues smoothly and doesn't jump by the scroll value.
double PianoRoll::rowsY(QPointF view) const {
    return view.y() - rowsTop() + verticalScrollBar()->value() + roll::kHeaderHeight;
}

double PianoRoll::laneY(QPointF view) const { return view.y() - laneTop(); }

// The inverse of rollX and rollY. Nothing is clipped: a row that is scrolled away gives a point
// above the rows or below their end.
QPointF PianoRoll::rollToView(double x, double y) const {
    double vx = x + gutter() - horizontalScrollBar()->value();
    if (y < roll::kHeaderHeight) return {vx, y + topHeight()};
    return {vx, y - roll::kHeaderHeight - verticalScrollBar()->value() + rowsTop()};
}

QPointF PianoRoll::laneToView(double x, double y) const {
    return {x + gutter() - horizontalScrollBar()->value(), y + laneTop()};
}

bool PianoRoll::inside(QPointF view) const { return QRectF(viewport()->rect()).contains(view); }

// Each border belongs to the region below it, as the tests run from the top down. When the lane
// has been pushed up to rowsTop, no point counts as Rows. Points outside the viewport get a region
// too, so callers check inside() where it matters.
PianoRoll::Region PianoRoll::regionAt(QPointF view) const {
    if (view.y() < topHeight()) return Region::Top;
    if (view.y() < rowsTop()) return Region::Header;
    if (view.y() >= laneTop()) return Region::Lane;
    return Region::Rows;
}

// Paints in separate bands, each with its own clip and translation. Clips are set before the
// translation and so are in viewport pixels, while the rectangles given to the painters are in the
// band's own coordinates.
void PianoRoll::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), render::kBg);
    const ProjectPtr& project = editor_.project();
    if (!geometry_ || !project) return;
    const EditorState& state = editor_.state();
    const std::string& language = editor_.translator().language();

    // The scene borrows pointers to the project, the geometry, the errors and the gesture. It must
    // not outlive this call.
    render::RollScene scene;
    scene.project = project.get();
    scene.geometry = geometry_.get();
    scene.selection = &state.selection();
    scene.errors = &errors_;
    scene.playhead = editor_.playhead();
    scene.registerBar = state.registerBar();
    for (const Mode& m : project->instrument->leftHand.modes()) scene.modeNames[m.id] = displayName(m.name, language);
    const RegisterSet& registers = registersOf(*project->instrument);
    for (const Register& r : registers.right) scene.rightRegisterNames[r.id] = displayName(r.name, language);
    for (const Register& r : registers.left) scene.leftRegisterNames[r.id] = displayName(r.name, language);
    scene.pitchName = [&state](int pitch) { return pitchName(pitch, state.prefs().octaves, state.prefs().names); };
    scene.curve = &project->expression.get();
    if (gesture_ && gesture_->kind == Gesture::Kind::Drag) scene.drag = &gesture_->drag;
    if (gesture_ && gesture_->kind == Gesture::Kind::Box) {
        QRectF box = QRectF(gesture_->press, gesture_->now).normalized();
        scene.box = RollRect{box.x(), box.y(), box.width(), box.height()};
    }
    // Replaces the project's curve set above, so the lane previews the dragged point while the
    // project is still unchanged.
    if (gesture_ && gesture_->kind == Gesture::Kind::LanePoint) {
        scene.curve = &gesture_->curve;
        scene.draggedPoint = gesture_->point;
    }

    // With a scroll of 200 and a gutter of 50 this is 150, and roll x 200 lands on the gutter's
    // right edge.
    const double hx = horizontalScrollBar()->value() - gutter();  // roll x at the view's left edge
    const double width = viewport()->width();
    const double rowsHeight = laneTop() - rowsTop();
    const double vy = verticalScrollBar()->value() + roll::kHeaderHeight;  // roll y at the rows' top

    // Rows and notes, scrolled both ways.
    p.save();
    p.setClipRect(QRectF(gutter(), rowsTop(), width - gutter(), rowsHeight));
    p.translate(-hx, rowsTop() - vy);
    QRectF rowsClip(hx + gutter(), vy, width - gutter(), rowsHeight);
    render::paintRollRows(p, scene, rowsClip);
    render::paintRollNotes(p, scene, rowsClip);
    p.restore();
    p.save();
    p.setClipRect(QRectF(0, rowsTop(), width, rowsHeight));
    // Moved only vertically: the labels scroll with the rows but stay at the left edge. Their clip
    // includes the gutter for the same reason.
    p.translate(0, rowsTop() - vy);
    render::paintOctaveLabels(p, scene, 0, QRectF(0, vy, width, rowsHeight));
    p.restore();

    // The header, fixed at the top.
    p.save();
    p.setClipRect(QRectF(gutter(), topHeight(), width - gutter(), roll::kHeaderHeight));
    p.translate(-hx, topHeight());
    QRectF headerClip(hx + gutter(), 0, width - gutter(), roll::kHeaderHeight);
    render::paintRollRows(p, scene, QRectF(headerClip.x(), -1e6, headerClip.width(), 0));
    render::paintRollHeader(p, scene, headerClip);
    if (scene.playhead)
        p.fillRect(QRectF(geometry_->x(static_cast<double>(*scene.playhead)) - 1, 0, 2, roll::kHeaderHeight),
                   Qt::white);
    p.restore();

    // The lane, fixed at the bottom.
    p.save();
    p.setClipRect(QRectF(gutter(), laneTop(), width - gutter(), roll::kLaneHeight));
    p.translate(-hx, laneTop());
    render::paintLane(p, scene, QRectF(hx + gutter(), 0, width - gutter(), roll::kLaneHeight));
    p.restore();
    p.save();
    // The horizontal scroll is left out here, which keeps the lane's labels next to the gutter.
    p.translate(gutter(), laneTop());
    render::paintLaneLabels(p, 0);
    p.restore();

    if (top_) {
        p.save();
        p.setClipRect(QRectF(0, 0, width, topHeight()));
        // The layer counts x from the gutter's left edge, so it gets the plain scroll value and
        // not hx. The clip keeps its drawing out of the header.
        top_->paint(p, horizontalScrollBar()->value(), width);
        p.restore();
    }
}

// Any press ends the following of an open, whatever the button or region. The top layer and the
// lane receive all buttons; header and rows react to the left one.
void PianoRoll::mousePressEvent(QMouseEvent* event) {
    followsOpen_ = false;
    if (!geometry_ || !editor_.project()) return;
    QPointF view = event->position();
    switch (regionAt(view)) {
        case Region::Top:
            if (top_) top_->press(view.x() + horizontalScrollBar()->value(), view.y(), event->modifiers());
            break;
        case Region::Header:
            if (event->button() == Qt::LeftButton) pressHeader(rollX(view), rollY(view));
            break;
        case Region::Rows:
            if (event->button() == Qt::LeftButton) pressRows(event, rollX(view), rollY(view));
            break;
        case Region::Lane:
            pressLane(event, rollX(view), laneY(view));
            break;
    }
}

void PianoRoll::pressHeader(double x, double y) {
    const Project& project = *editor_.project();
    // Left of the first tick the geometry gives negative ticks, which would lead to no valid bar
    // or seek position, so they become 0.
    Tick tick = static_cast<Tick>(std::max(0.0, geometry_->tickAt(x)));
    BarIndex bars(project.ppq, project.timeSignatures.get());
    int bar = static_cast<int>(bars.barOf(tick));
    // The lower edge is excluded, so a press on the border of two touching strips belongs to just
    // one of them.
    auto inStrip = [y](double top, double height) { return y >= top && y < top + height; };
    if (inStrip(roll::kRightRegisterY, roll::kRegisterHeight) || inStrip(roll::kLeftRegisterY, roll::kRegisterHeight)) {
        Hand hand = inStrip(roll::kRightRegisterY, roll::kRegisterHeight) ? Hand::R : Hand::L;
        editor_.update([&](EditorState& s) { s.setRegisterBar(RegisterBar{hand, bar}); });
    } else if (inStrip(roll::kModeStripY, roll::kModeStripHeight) && project.instrument->leftHand.modes().size() > 1) {
        // Reached only if the left hand has more than one mode. With a single mode there is
        // nothing to switch, and a press on the strip seeks like the rest of the header.
        editor_.applyEdit(switchBarMode(editor_.project(), bar));
    } else {
        playback_.seekTo(tick);
    }
}

// Empty space starts a box. A note pressed with a modifier is toggled at once and can't be
// dragged; without one it starts a move or, on its grip, a resize.
void PianoRoll::pressRows(QMouseEvent* event, double x, double y) {
    const Project& project = *editor_.project();
    std::optional<std::size_t> hit = geometry_->hit(x, y);
    gesture_ = std::make_unique<Gesture>();
    gesture_->press = gesture_->now = QPointF(x, y);
    if (!hit) {
        gesture_->kind = Gesture::Kind::Box;
        gesture_->toggle = event->modifiers() & Qt::ShiftModifier;
        return viewport()->update();
    }
    const Note& note = project.notes[*hit];
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier)) {
        gesture_.reset();
        return editor_.select({note.id}, SelectMode::Toggle);
    }
    // A note that is already selected keeps the whole selection, so a group can be dragged by any
    // member. With 3 and 5 selected, pressing 5 drags both, while pressing 8 selects and drags 8
    // alone. This has to come before the ids are copied below.
    if (!editor_.state().selection().count(note.id)) editor_.select({note.id}, SelectMode::Replace);
    gesture_->kind = Gesture::Kind::Drag;
    gesture_->drag.kind = geometry_->inResizeGrip(*hit, x) ? RollDrag::Kind::Resize : RollDrag::Kind::Move;
    gesture_->drag.ids = editor_.state().selection();
}

// Works on a copy of the curve. Removing a point is applied at once, whereas adding or moving one
// runs as a gesture until release.
void PianoRoll::pressLane(QMouseEvent* event, double x, double y) {
    const Project& project = *editor_.project();
    std::vector<ExpressionPoint> curve = project.expression.get();
    std::optional<std::size_t> point = lane::pointAt(curve, geometry_->scale(), x, y);
    if ((event->modifiers() & Qt::AltModifier) || event->button() == Qt::RightButton) {
        // The first point can't be removed. The return below also covers a miss, so a right or Alt
        // press never adds a point.
        if (point && *point > 0) {
            curve.erase(curve.begin() + static_cast<std::ptrdiff_t>(*point));
            editor_.applyEdit(setExpression(editor_.project(), lane::asEdits(curve)));
        }
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    gesture_ = std::make_unique<Gesture>();
    gesture_->kind = Gesture::Kind::LanePoint;
    gesture_->press = gesture_->now = QPointF(x, y);
    if (point) {
        gesture_->curve = std::move(curve);
        gesture_->point = *point;
    } else {
        auto [added, index] = lane::added(std::move(curve), geometry_->scale(), project.ppq, x, y);
        gesture_->curve = std::move(added);
        gesture_->point = index;
        // Set at once, so that a click without any move still applies the new point on release.
        gesture_->changed = true;
    }
    viewport()->update();
}

void PianoRoll::mouseMoveEvent(QMouseEvent* event) {
    QPointF view = event->position();
    if (!geometry_ || !editor_.project()) return;
    if (!gesture_) {
        // The layer's own drag lives only while a button is held over it.
        if (top_ && inside(view) && regionAt(view) == Region::Top && event->buttons() != Qt::NoButton)
            top_->move(view.x() + horizontalScrollBar()->value(), view.y());
        else if (top_)
            top_->leave();
        // Chosen afresh on every hover move, so the cross comes back as soon as the pointer leaves
        // a note.
        Qt::CursorShape shape = Qt::CrossCursor;
        if (regionAt(view) == Region::Rows)
            if (auto hit = geometry_->hit(rollX(view), rollY(view)))
                shape = geometry_->inResizeGrip(*hit, rollX(view)) ? Qt::SizeHorCursor : Qt::OpenHandCursor;
        viewport()->setCursor(shape);
        return;
    }
    // The pointer is held by the roll while a button is down, so leaving is
    // seen here: a drag or a box is dropped, a lane point is kept.
    if (!inside(view) || (gesture_->kind == Gesture::Kind::LanePoint && regionAt(view) != Region::Lane))
        return finishGesture(gesture_->kind == Gesture::Kind::LanePoint);
    if (gesture_->kind == Gesture::Kind::LanePoint) {
        gesture_->curve = lane::dragged(std::move(gesture_->curve), gesture_->point, geometry_->scale(),
                                        editor_.project()->ppq, rollX(view), laneY(view));
        gesture_->changed = true;
    } else {
        // Rows' coordinates over the header too, so the pitch follows the pointer.
        gesture_->now = QPointF(rollX(view), rowsY(view));
        if (gesture_->kind == Gesture::Kind::Drag) {
            const double grid = editor_.state().grid();
            // A distance is passed where a position is expected. That holds as long as roll x 0 is
            // tick 0 and the scale is uniform.
            double ticks = geometry_->tickAt(gesture_->now.x() - gesture_->press.x());
            // Snaps the distance, not the resulting position, so notes off the grid keep their
            // offset. With a grid of 120, 170 ticks become 120 and 190 become 240.
            gesture_->drag.ticks = static_cast<Tick>(static_cast<double>(std::llround(ticks / grid)) * grid);
            // View y grows downwards, so press minus now makes an upward drag positive; 1.4 rows
            // up gives 1 pitch.
            gesture_->drag.pitches =
                static_cast<int>(std::lround((gesture_->press.y() - gesture_->now.y()) / roll::kRowHeight));
        }
    }
    viewport()->update();
}

void PianoRoll::mouseReleaseEvent(QMouseEvent* event) {
    QPointF view = event->position();
    // Without a roll gesture the release may end a drag of the layer. Ending outside it counts as
    // leaving, which gives that drag up.
    if (top_ && !gesture_) {
        if (inside(view) && regionAt(view) == Region::Top)
            top_->release(view.x() + horizontalScrollBar()->value(), view.y());
        else
            top_->leave();
    }
    // A release outside the roll is a leave: only a lane point is applied.
    finishGesture(inside(view) || (gesture_ && gesture_->kind == Gesture::Kind::LanePoint));
}

// The single end of every gesture; it does nothing if none is running, so a release followed by a
// leave is harmless.
void PianoRoll::finishGesture(bool apply) {
    // Taken out of the member before any edit or selection, so repaints and events caused by those
    // no longer find a gesture.
    std::unique_ptr<Gesture> g = std::move(gesture_);
    if (!g) return;
    // Needed for a dropped gesture as well, to remove its box or preview from the screen.
    viewport()->update();
    if (!apply) return;
    const ProjectPtr& project = editor_.project();
    std::vector<int> ids(editor_.state().selection().begin(), editor_.state().selection().end());
    switch (g->kind) {
        case Gesture::Kind::Box: {
            QRectF box = QRectF(g->press, g->now).normalized();
            std::vector<int> boxed = geometry_->boxed({box.x(), box.y(), box.width(), box.height()});
            return editor_.select(boxed, g->toggle ? SelectMode::Toggle : SelectMode::Replace);
        }
        case Gesture::Kind::Drag:
            // A drag that snaps back to zero makes no edit, so a plain click on a note just
            // selects it. A resize ignores vertical movement.
            if (g->drag.kind == RollDrag::Kind::Move && (g->drag.ticks != 0 || g->drag.pitches != 0))
                editor_.applyEdit(moveNotes(project, ids, g->drag.ticks, g->drag.pitches));
            else if (g->drag.kind == RollDrag::Kind::Resize && g->drag.ticks != 0)
                editor_.applyEdit(changeLength(project, ids, g->drag.ticks));
            return;
        case Gesture::Kind::LanePoint:
            if (g->changed) editor_.applyEdit(setExpression(project, lane::asEdits(g->curve)));
            return;
    }
}

// Qt delivers the second press of a double click here and not to mousePressEvent, so the first
// click has already had its effect.
void PianoRoll::mouseDoubleClickEvent(QMouseEvent* event) {
    QPointF view = event->position();
    if (!geometry_ || !editor_.project() || event->button() != Qt::LeftButton) return;
    const ProjectPtr& project = editor_.project();
    switch (regionAt(view)) {
        case Region::Top:
            if (top_) top_->doubleClick(view.x() + horizontalScrollBar()->value(), view.y());
            return;
        case Region::Rows: {
            double x = rollX(view), y = rollY(view);
            if (geometry_->hit(x, y)) return;
            int pitch = geometry_->pitchAt(y);
            const double grid = editor_.state().grid();
            // With a grid of 240, tick 500 becomes 480. Left of the start the result is held at 0.
            double tick = std::max(0.0, std::round(geometry_->tickAt(x) / grid) * grid);
            // Pitch 60 and above goes to the right hand, 59 and below to the left.
            AddedNote added = addNote(project, tick, pitch, pitch >= 60 ? Hand::R : Hand::L, project->ppq);
            editor_.applyEdit(added.project);
            // The new id exists only in the edited project, so the selection has to follow
            // applyEdit.
            editor_.select({added.id}, SelectMode::Replace);
            return;
        }
        case Region::Lane: {
            std::vector<ExpressionPoint> curve = project->expression.get();
            auto point = lane::pointAt(curve, geometry_->scale(), rollX(view), laneY(view));
            // The first point keeps its shape, just as pressLane doesn't remove it.
            if (!point || *point == 0) return;
            // Drops any pending gesture, whose older copy of the curve would otherwise overwrite
            // the new shape when it is applied.
            gesture_.reset();
            ExpressionPoint& p = curve[*point];
            p.shape = p.shape == CurveShape::Linear ? CurveShape::Step : CurveShape::Linear;
            editor_.applyEdit(setExpression(project, lane::asEdits(curve)));
            return;
        }
        case Region::Header:
            return;
    }
}

// Gives up the layer's drag, a box or a note drag, but applies a lane point at its last position,
// as mouseMoveEvent does.
void PianoRoll::leaveEvent(QEvent*) {
    if (top_) top_->leave();
    if (gesture_ && gesture_->kind == Gesture::Kind::LanePoint) return finishGesture(true);
    finishGesture(false);
}

// Accepting the event keeps a parent widget from opening its menu on a right click, which removes
// points in the lane.
void PianoRoll::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace plivora::app
