/*
 * Paints the bellows and the two cases with gradients, with no image files. drawInstrumentBody
 * lays the instrument out as seen from the front and takes one unit, n, from that layout; the
 * helpers scale their details by n, with lower limits on some line widths. The bellows are painted
 * first and the cases after them, so a case covers whatever reaches under its edge. The player's
 * view is the same drawing turned by the painter, not a second layout.
 */
#include "render/instrument_body.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "render/picture_drawing.h"

namespace plivora::render {

using namespace picture;

namespace {

const QColor kCaseDark{0x03, 0x03, 0x03};
const QColor kCaseMid{0x12, 0x11, 0x11};
const QColor kCaseLight{0x2b, 0x2a, 0x29};
const QColor kMetalLight{0xfb, 0xfb, 0xfb};
const QColor kMetalMid{0xa9, 0xa9, 0xa9};
const QColor kMetalDark{0x5c, 0x5c, 0x5c};

QRectF qrect(const PictureRect& r) { return {r.x, r.y, r.w, r.h}; }

// The gradient runs between the two points given, so each caller chooses the direction of the
// shine: across a plate, or diagonally over a rivet.
QBrush metal(QPointF from, QPointF to) {
    return linear(from, to, {{0, kMetalMid}, {0.35, kMetalLight}, {0.6, kMetalMid}, {1, kMetalDark}});
}

void rivet(QPainter& p, QPointF c, double n) {
    double r = 0.09 * n;
    p.setPen(Qt::NoPen);
    p.setBrush(metal(c - QPointF(r, r), c + QPointF(r, r)));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(withAlpha(Qt::black, 0.6), 0.25 * r, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(0.6 * r, 0), c + QPointF(0.6 * r, 0));
}

void plate(QPainter& p, const QRectF& r, double n) {
    p.setPen(Qt::NoPen);
    p.setBrush(metal(r.topLeft(), r.topRight()));
    p.drawRect(r);
    // The grooves never get thinner than 0.75, which keeps them visible on a small picture: at n =
    // 10 the scaled width would be only 0.3.
    double line = std::max(0.75, 0.03 * n);
    p.setBrush(withAlpha(Qt::black, 0.35));
    // Eight grooves cut the plate into nine equal strips. On a plate 27 high they are centred at
    // 3, 6 and so on up to 24.
    for (int i = 1; i <= 8; ++i) p.drawRect(QRectF(r.left(), r.top() + r.height() * i / 9 - line / 2, r.width(), line));
}

void endFrame(QPainter& p, const QRectF& bellows, double x, double w, double n, bool foldsOnRight) {
    QRectF frame(x, bellows.top() - 0.15 * n, w, bellows.height() + 0.3 * n);
    p.setPen(Qt::NoPen);
    p.setBrush(linear(frame.topLeft(), frame.topRight(),
                      {{0, QColor(0x02, 0x02, 0x02)}, {0.5, QColor(0x26, 0x26, 0x26)}, {1, QColor(0x02, 0x02, 0x02)}}));
    p.drawRect(frame);
    for (double at : {0.12, 0.5, 0.88}) rivet(p, QPointF(frame.center().x(), frame.top() + frame.height() * at), n);
    // The plate is wider than the frame, 0.55 n against 0.38 n. It is flush with the edge next to
    // the folds, so the extra 0.17 n sticks out on the other side.
    double plateX = foldsOnRight ? frame.right() - 0.55 * n : frame.left();
    plate(p, QRectF(plateX, bellows.top(), 0.55 * n, 1.5 * n), n);
    plate(p, QRectF(plateX, bellows.bottom() - 1.5 * n, 0.55 * n, 1.5 * n), n);
}

void drawBellows(QPainter& p, const QRectF& b, double n) {
    double frameWidth = 0.38 * n;
    QRectF folds(b.left() + frameWidth, b.top(), b.width() - 2 * frameWidth, b.height());
    // Aims at strips 0.2 n wide. The count is then made even and at least 10, and the width is
    // divided again so that the strips fill it exactly. With folds 5 n wide the count goes from 25
    // to 24 and a strip is about 0.208 n.
    int count = static_cast<int>(std::lround(folds.width() / (0.2 * n)));
    count -= count % 2;
    count = std::max(10, count);
    double fold = folds.width() / count;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x05, 0x05, 0x05));
    p.drawRect(folds);
    for (int i = 0; i < count; ++i) {
        // The extra 0.5 makes neighbouring strips overlap, so antialiasing leaves no seam between
        // them. The last strip runs over by the same amount, and the right end frame covers it.
        QRectF r(folds.left() + i * fold, folds.top(), fold + 0.5, folds.height());
        if (i % 2 == 0)
            p.setBrush(linear(
                r.topLeft(), r.topRight(),
                {{0, QColor(0x4a, 0x4a, 0x4a)}, {0.35, QColor(0x26, 0x26, 0x26)}, {1, QColor(0x10, 0x10, 0x10)}}));
        else
            p.setBrush(
                linear(r.topLeft(), r.topRight(), {{0, QColor(0x06, 0x06, 0x06)}, {1, QColor(0x1a, 0x1a, 0x1a)}}));
        p.drawRect(r);
    }
    p.setBrush(linear(folds.topLeft(), folds.bottomLeft(),
                      {{0, withAlpha(Qt::black, 0.55)},
                       {0.12, Qt::transparent},
                       {0.5, withAlpha(Qt::white, 0.04)},
                       {0.88, Qt::transparent},
                       {1, withAlpha(Qt::black, 0.6)}}));
    p.drawRect(folds);
    double base = 1.4 * fold;
    double depth = std::min(1.5 * fold, 0.3 * n);
    // Metal corners sit on every second strip edge, with both ends included because the count is
    // even: 24 strips give 13 along the top and 13 along the bottom. Each is 1.4 strips wide on a
    // spacing of 2, which leaves gaps of 0.6.
    for (int i = 0; i <= count; i += 2) {
        double x = folds.left() + i * fold;
        QPolygonF top(
            {QPointF(x - base / 2, folds.top()), QPointF(x + base / 2, folds.top()), QPointF(x, folds.top() + depth)});
        QPolygonF bottom({QPointF(x - base / 2, folds.bottom()), QPointF(x + base / 2, folds.bottom()),
                          QPointF(x, folds.bottom() - depth)});
        p.setBrush(metal(QPointF(x - base / 2, 0), QPointF(x + base / 2, 0)));
        p.drawPolygon(top);
        p.drawPolygon(bottom);
    }
    // The frames come last because the outermost corners reach 0.7 of a strip past the folds and
    // have to be hidden.
    endFrame(p, b, b.left(), frameWidth, n, true);
    endFrame(p, b, b.right() - frameWidth, frameWidth, n, false);
}

void drawCase(QPainter& p, const QRectF& r, double n) {
    double radius = 0.7 * n;
    softRoundedRect(p, r.translated(0, 0.5 * n), radius, 1.6 * n, withAlpha(Qt::black, 0.7));
    p.setPen(Qt::NoPen);
    p.setBrush(kCaseDark);
    p.drawRoundedRect(r, radius, radius);
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, linear(r.topLeft(), r.topRight(),
                             {{0, kCaseDark}, {0.18, kCaseMid}, {0.5, kCaseLight}, {0.82, kCaseMid}, {1, kCaseDark}}));
    p.fillPath(shape, linear(r.topLeft(), r.bottomLeft(),
                             {{0, withAlpha(Qt::white, 0.22)},
                              {0.04, withAlpha(Qt::white, 0.06)},
                              {0.5, Qt::transparent},
                              {0.96, withAlpha(Qt::black, 0.15)},
                              {1, withAlpha(Qt::black, 0.5)}}));
    // A slanted band of reflected light, a fifth of the case wide, which moves left by 40% of the
    // width from top to bottom. Cutting it with the case outline keeps it inside the rounded
    // corners.
    QPainterPath band;
    band.moveTo(r.left() + 0.55 * r.width(), r.top());
    band.lineTo(r.left() + 0.75 * r.width(), r.top());
    band.lineTo(r.left() + 0.35 * r.width(), r.bottom());
    band.lineTo(r.left() + 0.15 * r.width(), r.bottom());
    band.closeSubpath();
    p.fillPath(shape.intersected(band), withAlpha(Qt::white, 0.06));
    double inner = std::max(1.0, 0.05 * n);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::white, 0.16), inner));
    // A stroke is centred on its path, so the rectangle shrinks by half the line width, plus 0.5,
    // to keep the light edge inside the case.
    QRectF in = r.adjusted(inner / 2 + 0.5, inner / 2 + 0.5, -inner / 2 - 0.5, -inner / 2 - 0.5);
    p.drawRoundedRect(in, radius - inner, radius - inner);
    p.setPen(QPen(Qt::black, std::max(1.0, 0.04 * n)));
    p.drawRoundedRect(r, radius, radius);
}

}  // namespace

void drawInstrumentBody(QPainter& p, const Instrument& instrument, InstrumentView view, const PictureRect& box) {
    // The layout is asked for the front view whatever `view` says. Passing `view` on would apply
    // the player's side twice, once in the layout and once in the rotation below.
    InstrumentLayout front = layoutInstrument(instrument, InstrumentView::Front, box);
    double n = front.unit;
    // Has to come before the drawing, since drawBellows divides by n.
    if (n <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (view == InstrumentView::Player) {
        // The player sees the front turned by 180 degrees.
        QPointF centre(box.x + box.w / 2, box.y + box.h / 2);
        // Qt applies the last call to a point first: move the centre to the origin, turn, move
        // back. In a box of 400 by 300 the point (10, 20) lands on (390, 280).
        p.translate(centre);
        p.rotate(180);
        p.translate(-centre);
    }
    drawBellows(p, qrect(front.bellows), n);
    drawCase(p, qrect(front.trebleCase), n);
    drawCase(p, qrect(front.bassCase), n);
    p.restore();
}

}  // namespace plivora::render
