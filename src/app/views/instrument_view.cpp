/*
 * Draws the project's instrument with its sounding or selected buttons, and turns clicks on the
 * picture into edits. Painting, clicking and looking up a button's position all start from
 * frame(), which builds the scene and its geometry anew from the editor and playback state, so
 * they agree on where each button is. The zoom control floats above the picture as a child widget
 * and changes the scale that frame() uses.
 */
#include "app/views/instrument_view.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include "app/shell/editor_controller.h"
#include "app/shell/playback_controller.h"
#include "render/palette.h"

namespace plivora::app {

namespace {

constexpr int kMargin = 10;
constexpr int kSmallest = 40;  // a box smaller than this shows nothing

QString zoomText(double zoom) { return QString::fromUtf8("×") + QString::number(zoom); }

}  // namespace

InstrumentViewWidget::InstrumentViewWidget(EditorController& editor, PlaybackController& playback, QWidget* parent)
    : QWidget(parent), editor_(editor), playback_(playback) {
    setObjectName("instrumentView");
    setCursor(Qt::PointingHandCursor);
    // Lets the surrounding layout shrink the view almost to nothing; frame() then decides whether
    // there is room for a picture.
    setMinimumSize(1, 1);
    zoomBox_ = new QWidget(this);
    zoomBox_->setObjectName("zoomBox");
    zoomBox_->setStyleSheet(
        "#zoomBox { background: rgba(0,0,0,140); border-radius: 8px; }"
        "QToolButton { color: #f1ece4; background: transparent; border: none; padding: 0 4px; }"
        "QToolButton:disabled { color: #5f5850; } QLabel { color: #f1ece4; }");
    // A child widget would otherwise inherit the pointing hand set above.
    zoomBox_->setCursor(Qt::ArrowCursor);
    auto* row = new QHBoxLayout(zoomBox_);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(6);
    zoomOut_ = new QToolButton(zoomBox_);
    zoomOut_->setText(QString::fromUtf8("−"));
    zoomIn_ = new QToolButton(zoomBox_);
    zoomIn_->setText("+");
    zoomLabel_ = new QLabel(zoomBox_);
    // Equal-width digits keep the control still as the factor changes.
    zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance(zoomText(1.5)));
    zoomLabel_->setAlignment(Qt::AlignCenter);
    row->addWidget(zoomOut_);
    row->addWidget(zoomLabel_);
    row->addWidget(zoomIn_);
    connect(zoomOut_, &QToolButton::clicked, this, [this] {
        // The check is needed because the index is unsigned: 0 - 1 would wrap to a huge value,
        // which setZoomIndex would clamp to the last zoom. Zooming in needs no check, as the clamp
        // stops it at the end.
        if (zoomIndex_ > 0) setZoomIndex(zoomIndex_ - 1);
    });
    connect(zoomIn_, &QToolButton::clicked, this, [this] { setZoomIndex(zoomIndex_ + 1); });
    setZoomIndex(0);

    auto redraw = [this] { update(); };
    connect(&editor_, &EditorController::projectChanged, this, redraw);
    connect(&editor_, &EditorController::selectionChanged, this, redraw);
    connect(&editor_, &EditorController::viewChanged, this, redraw);
    connect(&playback_, &PlaybackController::buttonStatesChanged, this, redraw);
    connect(&playback_, &PlaybackController::playingChanged, this, redraw);
    // With nothing selected, the left hand shows the mode at the playhead.
    connect(&editor_, &EditorController::playheadChanged, this, [this] {
        if (editor_.state().selection().empty()) update();
    });
}

// Any index is accepted and clamped to the last zoom. The box is resized to its new text before it
// is placed, because its position is worked out from its size.
void InstrumentViewWidget::setZoomIndex(std::size_t index) {
    zoomIndex_ = std::min(index, kPictureZooms.size() - 1);
    zoomOut_->setEnabled(zoomIndex_ > 0);
    zoomIn_->setEnabled(zoomIndex_ + 1 < kPictureZooms.size());
    zoomLabel_->setText(zoomText(zoom()));
    zoomBox_->adjustSize();
    placeZoomControl();
    update();
}

// Keeps the control in the bottom right corner. In a view of 400 by 300, a box of 90 by 30 goes to
// 300, 260.
void InstrumentViewWidget::placeZoomControl() {
    zoomBox_->move(width() - kMargin - zoomBox_->width(), height() - kMargin - zoomBox_->height());
}

void InstrumentViewWidget::resizeEvent(QResizeEvent*) { placeZoomControl(); }

// Gives nothing without a project or instrument, or when the view is too small: a width of 59
// leaves 39 inside the margins, below the limit, while 60 leaves just enough. Callers must handle
// the empty result.
std::optional<InstrumentViewWidget::Frame> InstrumentViewWidget::frame() const {
    const EditorState& state = editor_.state();
    ProjectPtr project = state.project();
    if (!project || !project->instrument) return std::nullopt;
    PictureRect box{kMargin, kMargin, width() - 2.0 * kMargin, height() - 2.0 * kMargin};
    if (box.w < kSmallest || box.h < kSmallest) return std::nullopt;
    Frame f;
    render::InstrumentScene& scene = f.scene;
    // A plain pointer that does not keep the instrument alive, so a frame is meant for use at once
    // and not for keeping.
    scene.instrument = project->instrument.get();
    scene.view = state.prefs().view;
    scene.octaves = state.prefs().octaves;
    scene.names = state.prefs().names;
    scene.chords = state.prefs().chords;
    // During playback the picture follows the sound; otherwise it follows the selection, with the
    // playhead, or tick 0, to settle the left hand's mode.
    if (playback_.isPlaying()) {
        scene.states = playback_.buttonStates();
        scene.leftMode = playback_.modeNow();
    } else {
        scene.states = selectionButtonStates(*project, state.selection());
        scene.leftMode = shownLeftMode(*project, state.selection(), editor_.playhead().value_or(0));
    }
    // The layout is made at the origin in the zoomed size, and the content box then says where
    // that origin lies in the widget. A box 300 wide at zoom 1.5 gives a layout 450 wide, so the
    // buttons in use serve as the focus for choosing which part shows.
    PictureRect zoomed{0, 0, box.w * zoom(), box.h * zoom()};
    InstrumentLayout atOrigin = layoutInstrument(*scene.instrument, scene.view, zoomed);
    f.content = contentBoxFor(box, zoom(), statesFocus(*scene.instrument, atOrigin, scene.states, scene.leftMode));
    f.layout = atOrigin;
    return f;
}

// The point is in widget coordinates: the layout's point plus the content offset. It is empty when
// there is no frame or the hand has no button with this id.
std::optional<QPointF> InstrumentViewWidget::buttonPoint(Hand hand, const std::string& buttonId) const {
    auto f = frame();
    if (!f) return std::nullopt;
    const Button* b = f->scene.instrument->hand(hand).button(buttonId);
    if (!b) return std::nullopt;
    PicturePoint c = pressPoint(*f->scene.instrument, f->layout, hand, *b, f->scene.leftMode);
    return QPointF(f->content.x + c.x, f->content.y + c.y);
}

void InstrumentViewWidget::paintEvent(QPaintEvent*) {
    // The gradient is kept as a pixmap in device pixels and remade when the size or the pixel
    // ratio changes that. A view of 300 by 200 at ratio 2 needs 600 by 400.
    if (background_.size() != size() * devicePixelRatioF()) {
        background_ = QPixmap(size() * devicePixelRatioF());
        background_.setDevicePixelRatio(devicePixelRatioF());
        QPainter b(&background_);
        QRadialGradient gradient(rect().center(), std::max(width(), height()) * 0.7);
        gradient.setColorAt(0, render::kInstrumentCentre);
        gradient.setColorAt(1, render::kInstrumentEdge);
        b.fillRect(rect(), gradient);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
    auto f = frame();
    if (!f) return;
    // The clip is set before the translation because it is in widget coordinates; it keeps a
    // zoomed picture out of the margins.
    p.setClipRect(QRectF(kMargin, kMargin, width() - 2.0 * kMargin, height() - 2.0 * kMargin));
    p.translate(f->content.x, f->content.y);
    painter_.paint(p, QSizeF(f->content.w, f->content.h), f->scene, devicePixelRatioF());
}

void InstrumentViewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    auto f = frame();
    if (!f) return;
    // Undoes the translation used for painting, since the layout is measured from its own origin.
    QPointF at = event->position() - QPointF(f->content.x, f->content.y);
    auto hit = hitPicture(*f->scene.instrument, f->layout, f->scene.leftMode, at.x(), at.y());
    if (!hit) return;
    // The edit goes through the controller rather than to the state directly; a click that hits no
    // button never gets here.
    editor_.update([&](EditorState& s) { assignClickedButton(s, *hit); });
}

}  // namespace plivora::app
