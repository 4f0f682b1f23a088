/*
 * Paints one frame of the piano roll and its expression lane from a RollScene, turning the clip
 * back into ticks and pitches to limit what is drawn. Bar lines, beat lines and bar numbers share
 * one walk over the bars, which follows the project's time signatures. The scene's project,
 * geometry and curve are dereferenced untested where they are used, while selection and errors may
 * be null. The row backgrounds are opaque, so paintRollRows has to come before paintRollNotes.
 * Pens, brushes and fonts stay changed on the painter, and each painting function sets those it
 * needs.
 */
#include "render/roll_painter.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "arrange/bar_index.h"
#include "instrument/keyboard.h"
#include "render/palette.h"

namespace plivora::render {

namespace {

const QColor kBlackRow{0x16, 0x15, 0x14};
const QColor kWhiteRow{0x1e, 0x1c, 0x1a};
const QColor kOctaveLine{0x2c, 0x29, 0x25};
const QColor& kBarNumber = kMuted;
const QColor kFingerText{0x0b, 0x0a, 0x09};

// With C as class 0 these are the five sharps: C#, D#, F#, G# and A#.
bool isBlackKey(int pitch) {
    int pc = pitchClass(pitch);
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// The size is in pixels and loses its fraction, so px has to be at least 1: Qt refuses a pixel
// size of 0.
QFont font(double px, int weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(static_cast<int>(px));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

// The order decides: a skipped note gets kSkipped even when it has a hand, and the hand is
// dereferenced only after the test for none.
QColor stateColour(const Note& n) {
    if (n.isSkipped()) return kSkipped;
    if (!n.hand) return kNoHand;
    return *n.hand == Hand::R ? kRightHand : kLeftHand;
}

// drawText wants the baseline, so the centre is moved down by half of ascent minus descent. With
// ascent 10 and descent 2 the baseline lies 4 below centreY, and the text reaches 6 above it and 6
// below. The metrics come from the painter's current font, which must be set first.
void text(QPainter& p, double x, double centreY, const QString& s) {
    QFontMetricsF m(p.font());
    p.drawText(QPointF(x, centreY + (m.ascent() - m.descent()) / 2), s);
}

// The visible bars: their start ticks and beat lengths.
template <class Visit>
void eachBar(const Project& project, const RollGeometry& g, double fromTick, double toTick, Visit visit) {
    BarIndex bars(project.ppq, project.timeSignatures.get());
    Tick lastBar = bars.barOf(static_cast<Tick>(g.tickAt(g.width()))) + 1;
    // The header asks from before the clip, which can be a negative tick; that counts as 0, and no
    // bar before 1 is visited.
    Tick first = std::max<Tick>(1, bars.barOf(static_cast<Tick>(std::max(0.0, fromTick))));
    for (Tick bar = first; bar <= lastBar; ++bar) {
        Tick start = bars.barStart(bar);
        if (static_cast<double>(start) > toTick) break;
        Tick next = bars.barStart(bar + 1);
        const TimeSignature& ts = bars.signatureAt(start);
        // The beat is the note value of the signature's denominator: at 480 ticks per quarter, 6/8
        // gives 4 * 480 / 8 = 240. A denominator of 0 counts as 1, which avoids dividing by zero.
        Tick beat = static_cast<Tick>(4 * project.ppq / std::max(1, ts.den));
        // A beat of 0 ticks would keep the beat loop in paintRollRows from ever ending.
        visit(bar, start, next, std::max<Tick>(1, beat));
    }
}

// A true result means that assignment and finger are both set, which paintRollNotes relies on when
// it prints the number. A right-hand note needs no more; otherwise the button's sound in the mode
// at the note's tick decides, and without a sound no finger is shown.
bool showsFingerOf(const Project& project, const Note& n) {
    if (!n.assignment || !n.assignment->finger) return false;
    if (n.hand == Hand::R) return true;
    const ButtonSound* sound = soundOf(project.instrument->leftHand, leftModeAt(project, n.tick), n.assignment->button);
    return sound && showsFinger(*sound, n.assignment->finger);
}

}  // namespace

double stickyLabelX(double x0, double x1, double visibleLeft, double textWidth) {
    constexpr double kInset = 4;
    // For a stretch from 100 to 300 and a label 40 wide, a view starting at 150 gives 154, and one
    // starting at 280 gives min(284, 256) = 256.
    const double pinned = std::min(visibleLeft + kInset, x1 - kInset - textWidth);
    // In a stretch too narrow for its label the start wins, and the text begins at x0 + 4.
    return std::max(x0 + kInset, pinned);
}

void paintRollRows(QPainter& p, const RollScene& s, const QRectF& clip) {
    const RollGeometry& g = *s.geometry;
    // Pitch rises as y falls, so the clip's bottom edge gives the lowest pitch: `top` is the
    // smaller number and `bottom` the larger.
    int top = std::max(g.low(), g.pitchAt(clip.bottom()));
    int bottom = std::min(g.high(), g.pitchAt(clip.top()));
    for (int pitch = top; pitch <= bottom; ++pitch) {
        QRectF row(clip.left(), g.y(pitch), clip.width(), roll::kRowHeight);
        p.fillRect(row, isBlackKey(pitch) ? kBlackRow : kWhiteRow);
        if (pitchClass(pitch) == 0) p.fillRect(QRectF(clip.left(), row.bottom() - 1, clip.width(), 1), kOctaveLine);
    }
    double bottomY = g.height();
    eachBar(*s.project, g, g.tickAt(clip.left()), g.tickAt(clip.right()), [&](Tick, Tick start, Tick next, Tick beat) {
        // Starts one beat in and stops short of the next bar, so that no beat line doubles a bar
        // line. A 4/4 bar from 0 to 1920 with beats of 480 gets lines at 480, 960 and 1440.
        for (Tick b = start + beat; b < next - 1; b += beat)
            p.fillRect(QRectF(g.x(static_cast<double>(b)), roll::kHeaderHeight, 1, bottomY - roll::kHeaderHeight),
                       QColor(255, 255, 255, 13));
        p.fillRect(QRectF(g.x(static_cast<double>(start)), 0, 1, bottomY), QColor(255, 255, 255, 41));
    });
}

void paintRollHeader(QPainter& p, const RollScene& s, const QRectF& clip) {
    const Project& project = *s.project;
    const RollGeometry& g = *s.geometry;
    p.setFont(font(11));
    p.setPen(kBarNumber);
    // Begins a whole note early, so that a number written from a bar line left of the clip is
    // still drawn where its digits reach into it.
    eachBar(project, g, g.tickAt(clip.left()) - 4 * project.ppq, g.tickAt(clip.right()),
            [&](Tick bar, Tick start, Tick, Tick) {
                text(p, g.x(static_cast<double>(start)) + 4, roll::kBarNumberY, QString::number(bar));
            });

    // The left hand's modes, stretch by stretch.
    const auto& changes = project.leftMode.get();
    const auto& modes = project.instrument->leftHand.modes();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        double x0 = g.x(static_cast<double>(changes[i].tick));
        // A change holds until the next one, and the last until the roll's end.
        double x1 = i + 1 < changes.size() ? g.x(static_cast<double>(changes[i + 1].tick)) : g.width();
        if (x1 < clip.left() || x0 > clip.right()) continue;
        bool first = !modes.empty() && modes.front().id == changes[i].mode;
        p.fillRect(QRectF(x0, roll::kModeStripY, x1 - x0, roll::kModeStripHeight),
                   first ? QColor(0x2e, 0x3a, 0x2f) : QColor(0x6a, 0x34, 0x26));
        auto name = s.modeNames.find(changes[i].mode);
        p.setPen(kText);
        p.setFont(font(11));
        const QString label = QString::fromStdString(name != s.modeNames.end() ? name->second : changes[i].mode);
        text(p, stickyLabelX(x0, x1, clip.left(), QFontMetricsF(p.font()).horizontalAdvance(label)),
             roll::kModeStripY + roll::kModeStripHeight / 2, label);
    }

    // The registers of each hand, the first register from tick 0.
    const RegisterSet& set = registersOf(*project.instrument);
    for (Hand hand : {Hand::R, Hand::L}) {
        // A copy, because a stretch may be put in front that the project itself must not get.
        std::vector<RegisterChange> stretches = hand == Hand::R ? project.registers->right : project.registers->left;
        const auto& list = hand == Hand::R ? set.right : set.left;
        // A hand whose first change comes at tick 960 gets a stretch from 0 to 960 in its first
        // register; one with neither changes nor registers gets no strip.
        if ((stretches.empty() || stretches.front().tick != 0) && !list.empty())
            stretches.insert(stretches.begin(), {0, list.front().id});
        double y = hand == Hand::R ? roll::kRightRegisterY : roll::kLeftRegisterY;
        // Two shades take turns so that neighbouring stretches can be told apart. The index also
        // counts stretches outside the clip, so a stretch keeps its shade while the view scrolls.
        const QColor colours[2] = {hand == Hand::R ? QColor(0x24, 0x36, 0x4a) : QColor(0x4a, 0x38, 0x18),
                                   hand == Hand::R ? QColor(0x2c, 0x45, 0x60) : QColor(0x5c, 0x46, 0x20)};
        const auto& names = hand == Hand::R ? s.rightRegisterNames : s.leftRegisterNames;
        p.setFont(font(10));
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            double x0 = g.x(static_cast<double>(stretches[i].tick));
            double x1 = i + 1 < stretches.size() ? g.x(static_cast<double>(stretches[i + 1].tick)) : g.width();
            if (x1 < clip.left() || x0 > clip.right()) continue;
            p.fillRect(QRectF(x0, y, x1 - x0, roll::kRegisterHeight), colours[i % 2]);
            auto name = names.find(stretches[i].registerId);
            p.setPen(kText);
            const QString label = QString::fromStdString(name != names.end() ? name->second : stretches[i].registerId);
            text(p, stickyLabelX(x0, x1, clip.left(), QFontMetricsF(p.font()).horizontalAdvance(label)),
                 y + roll::kRegisterHeight / 2, label);
        }
    }
    if (s.registerBar) {
        BarIndex bars(project.ppq, project.timeSignatures.get());
        double x0 = g.x(static_cast<double>(bars.barStart(s.registerBar->bar)));
        double x1 = g.x(static_cast<double>(bars.barStart(s.registerBar->bar + 1)));
        double y = s.registerBar->hand == Hand::R ? roll::kRightRegisterY : roll::kLeftRegisterY;
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::NoBrush);
        // The stroke is centred on the rectangle's edge, so the inset of half a unit keeps most of
        // its 1.5 width inside the strip.
        p.drawRect(QRectF(x0 + 0.5, y + 0.5, x1 - x0 - 1, roll::kRegisterHeight - 1));
    }
}

void paintRollNotes(QPainter& p, const RollScene& s, const QRectF& clip) {
    const Project& project = *s.project;
    const RollGeometry& g = *s.geometry;
    std::vector<std::size_t> visible = g.notesBetween(g.tickAt(clip.left()) - 1, g.tickAt(clip.right()) + 1);
    if (s.drag && !s.drag->ids.empty()) {
        // Dragged notes may have left their place: draw them wherever they are.
        std::size_t i = 0;
        for (const Note& n : project.notes) {
            if (s.drag->ids.count(n.id)) visible.push_back(i);
            ++i;
        }
        // A dragged note may already be in the list. Painted twice, its translucent fill would
        // come out stronger, and unique only removes neighbours, so the sort has to come first.
        std::sort(visible.begin(), visible.end());
        visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
    }
    p.setFont(font(9, QFont::DemiBold));
    for (std::size_t i : visible) {
        const Note& n = project.notes[i];
        RollRect r = g.noteRect(i, s.drag);
        QRectF rect(r.x, r.y, r.w, r.h);
        // The lookup went by ticks alone, so notes on rows above or below the clip drop out here.
        if (!rect.intersects(clip)) continue;
        const bool selected = s.selection && s.selection->count(n.id);
        const QColor colour = stateColour(n);
        // A ghost is an outline only: the jump to the next note leaves out its fill and the marks
        // below.
        if (n.ghost) {
            QPen pen(selected ? Qt::white : colour, 1.5, Qt::CustomDashLine);
            // Qt counts dashes in pen widths, so dividing by 1.5 gives dashes 3 long and gaps of
            // 2.
            pen.setDashPattern({3 / 1.5, 2 / 1.5});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
            continue;
        }
        const bool unassigned = !n.assignment && !n.isSkipped();
        p.setOpacity(selected ? 1 : n.isSkipped() ? 0.45 : 0.9);
        // A note without a button shows kNoHand even when a hand is set. This also wins over the
        // white of a selection, whose inner fill then shows the hand's colour inside a kNoHand
        // frame.
        p.fillRect(rect, unassigned ? kNoHand : selected ? QColor(Qt::white) : colour);
        if (selected) {
            QRectF inner = rect.adjusted(2, 2, -2, -2);
            // The inset of 2 on both sides leaves nothing of a note 4 wide or less, so a sliver 1
            // wide keeps its colour visible.
            if (inner.width() < 1) inner.setWidth(1);
            if (inner.height() > 0) p.fillRect(inner, colour);
        }
        p.setOpacity(1);
        if (n.origin) {
            QPen stripe(kOrnament, 2, n.origin->collapsed.value_or(false) ? Qt::CustomDashLine : Qt::SolidLine);
            if (n.origin->collapsed.value_or(false)) stripe.setDashPattern({1.5, 1.5});
            // Qt's default square cap would lengthen each dash by half the pen's width at both
            // ends, turning dashes and gaps of 3 into dashes of 5 and gaps of 1.
            stripe.setCapStyle(Qt::FlatCap);
            p.setPen(stripe);
            p.drawLine(QPointF(rect.left(), rect.top() + 1), QPointF(rect.right(), rect.top() + 1));
        }
        if (n.assignment && n.assignment->locked)
            p.fillRect(QRectF(rect.left(), rect.top(), 2, rect.height()), Qt::white);
        if (s.errors && s.errors->count(n.id)) {
            p.setPen(QPen(kNoHand, 2));
            p.setBrush(Qt::NoBrush);
            // The stroke covers 1 to 3 units outside the note, leaving a gap of 1 around it.
            p.drawRect(rect.adjusted(-2, -2, 2, 2));
        }
        if (rect.width() > 12 && rect.height() > 6 && showsFingerOf(project, n)) {
            p.setPen(kFingerText);
            text(p, rect.left() + 3, rect.center().y(), QString::number(*n.assignment->finger));
        }
    }
    if (s.playhead)
        p.fillRect(QRectF(g.x(static_cast<double>(*s.playhead)) - 1, clip.top(), 2, clip.height()), Qt::white);
    if (s.box) {
        QPen dashed(QColor(255, 255, 255, 204), 1, Qt::CustomDashLine);
        dashed.setDashPattern({4, 3});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(s.box->x, s.box->y, s.box->w, s.box->h));
    }
}

void paintOctaveLabels(QPainter& p, const RollScene& s, double left, const QRectF& clip) {
    const RollGeometry& g = *s.geometry;
    p.setFont(font(11));
    QColor colour = kText;
    colour.setAlphaF(0.55f);
    p.setPen(colour);
    for (int pitch = g.low(); pitch <= g.high(); ++pitch) {
        if (pitchClass(pitch) != 0) continue;
        double y = g.y(pitch);
        if (y + roll::kRowHeight < clip.top() || y > clip.bottom()) continue;
        // pitchName is called untested, and an empty std::function throws, so the scene must set
        // it.
        text(p, left + 4, y + roll::kRowHeight / 2, QString::fromStdString(s.pitchName(pitch)));
    }
}

void paintLane(QPainter& p, const RollScene& s, const QRectF& clip) {
    const RollGeometry& g = *s.geometry;
    const double h = roll::kLaneHeight;
    p.fillRect(QRectF(clip.left(), 0, clip.width(), h), QColor(0x18, 0x16, 0x14));
    p.fillRect(QRectF(clip.left(), 0, clip.width(), 1), QColor(255, 255, 255, 31));
    eachBar(*s.project, g, g.tickAt(clip.left()), g.tickAt(clip.right()), [&](Tick, Tick start, Tick, Tick) {
        p.fillRect(QRectF(g.x(static_cast<double>(start)), 0, 1, h), QColor(255, 255, 255, 20));
    });
    for (double level : {0.3, 0.42, 0.67, 0.9})
        p.fillRect(QRectF(clip.left(), lane::yOf(level), clip.width(), 1), QColor(255, 255, 255, 15));

    const std::vector<ExpressionPoint>& curve = *s.curve;
    QPainterPath line;
    // Without points the lane shows a flat line at 0.67, the level that paintLaneLabels marks mf.
    double lastValue = curve.empty() ? 0.67 : curve.front().value;
    if (curve.empty()) {
        line.moveTo(0, lane::yOf(lastValue));
    } else {
        line.moveTo(g.x(static_cast<double>(curve.front().tick)), lane::yOf(curve.front().value));
        for (std::size_t i = 1; i < curve.size(); ++i) {
            double x = g.x(static_cast<double>(curve[i].tick));
            // The shape belongs to the point that ends a segment. With 0.3 at x 100 and a Step
            // point of 0.9 at x 200, the line runs level to 200 and then jumps to 0.9.
            if (curve[i].shape == CurveShape::Step) line.lineTo(x, lane::yOf(curve[i - 1].value));
            line.lineTo(x, lane::yOf(curve[i].value));
        }
        lastValue = curve.back().value;
    }
    line.lineTo(g.width(), lane::yOf(lastValue));
    // The fill closes a copy, so that the accent stroke follows the curve alone and not the area's
    // sides and bottom.
    QPainterPath area = line;
    area.lineTo(g.width(), h);
    area.lineTo(line.elementAt(0).x, h);
    area.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(216, 87, 60, 36));
    p.drawPath(area);
    p.setPen(QPen(kAccent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    for (std::size_t i = 0; i < curve.size(); ++i) {
        // An empty draggedPoint equals no index, so without a drag the points all have radius 4.
        double radius = s.draggedPoint == i ? 5 : 4;
        p.setPen(QPen(kFingerText, 1));
        p.setBrush(curve[i].shape == CurveShape::Linear ? kAccent : kText);
        p.drawEllipse(QPointF(g.x(static_cast<double>(curve[i].tick)), lane::yOf(curve[i].value)), radius, radius);
    }
    if (s.playhead) p.fillRect(QRectF(g.x(static_cast<double>(*s.playhead)) - 1, 0, 2, h), Qt::white);
}

void paintLaneLabels(QPainter& p, double left) {
    p.setFont(font(10));
    QColor colour = kText;
    colour.setAlphaF(0.45f);
    p.setPen(colour);
    const std::pair<const char*, double> levels[] = {{"pp", 0.3}, {"p", 0.42}, {"mf", 0.67}, {"ff", 0.9}};
    // The values repeat the level lines of paintLane and have to change with them; each name is
    // centred 5 above its line.
    for (auto [name, value] : levels) text(p, left + 4, lane::yOf(value) - 5, name);
}

}  // namespace plivora::render
