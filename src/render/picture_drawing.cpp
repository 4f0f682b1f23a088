/*
 * Supplies the colour changes, soft-edged shapes, labels and finger badges that pictures are built
 * from. The drawing functions put the painter's state back before they return, so a caller's pen,
 * brush, font and opacity survive them. Soft edges come from stacking translucent shapes, and text
 * is placed by font metrics around a centre point.
 */
#include "render/picture_drawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace plivora::render::picture {

namespace {

// A t of 0 keeps the channel and 1 gives the target: 100 towards 255 at 0.2 is 131.
int mix(int c, int target, double t) { return static_cast<int>(std::lround(c + (target - c) * t)); }

constexpr int kSoftSteps = 6;

}  // namespace

QColor lighten(const QColor& c, double t) {
    return QColor(mix(c.red(), 255, t), mix(c.green(), 255, t), mix(c.blue(), 255, t), c.alpha());
}

QColor darken(const QColor& c, double t) {
    return QColor(mix(c.red(), 0, t), mix(c.green(), 0, t), mix(c.blue(), 0, t), c.alpha());
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QBrush linear(QPointF from, QPointF to, Stops stops) {
    QLinearGradient g(from, to);
    for (const auto& [at, colour] : stops) g.setColorAt(at, colour);
    return QBrush(g);
}

void softRoundedRect(QPainter& p, const QRectF& r, double radius, double blur, const QColor& colour) {
    p.save();
    p.setPen(Qt::NoPen);
    // Overlapping layers from the widest to the shape itself add up to the
    // colour's opacity in the middle and fade out over `blur`.
    double step = blur / kSoftSteps;
    // The loop draws seven layers. For an opaque colour each has an alpha of about 0.27, and all
    // seven together cover about 0.89.
    double alpha = colour.alphaF() / kSoftSteps * 1.6;
    for (int i = kSoftSteps; i >= 0; --i) {
        // Runs from +blur/2 to -blur/2, so the fade straddles the shape's edge: a blur of 12 grows
        // the first layer by 6 and shrinks the last by 6.
        double grow = step * i - blur / 2;
        QRectF shape = r.adjusted(-grow, -grow, grow, grow);
        // The inner layers of a shape narrower than the blur shrink to nothing.
        if (shape.width() <= 0 || shape.height() <= 0) continue;
        p.setBrush(withAlpha(colour, alpha));
        // The corner radius changes with the layer, which keeps circles round at each size.
        double rr = std::max(0.0, radius + grow);
        p.drawRoundedRect(shape, rr, rr);
    }
    p.restore();
}

void softCircle(QPainter& p, QPointF centre, double radius, double blur, const QColor& colour) {
    softRoundedRect(p, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), radius, blur, colour);
}

void centredLabel(QPainter& p, QPointF at, const QString& text, double unit, double maxWidth, double maxHeight,
                  const QColor& colour) {
    if (text.isEmpty()) return;
    // With a unit of 40 the size is 13.6, or 10 if maxHeight is 10. Text below 3 pixels is left
    // out.
    double size = std::min(0.34 * unit, maxHeight);
    if (size < 3) return;
    QFont font = p.font();
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    double width = QFontMetricsF(font).horizontalAdvance(text);
    if (width > maxWidth && width > 0) {
        size *= maxWidth / width;
        if (size < 3) return;
        // Rounded down so the text does not grow past the limit again: size 10 at width 30 in a
        // space of 20 gives 6.67, set as 6.
        font.setPixelSize(std::max(1, static_cast<int>(std::floor(size))));
    }
    p.save();
    p.setFont(font);
    p.setPen(colour);
    QFontMetricsF m(font);
    double w = m.horizontalAdvance(text);
    // Centres the span from ascent to descent: with 9 above and 3 below, the baseline lies 3 under
    // the middle.
    double baseline = at.y() + 0.02 * unit + (m.ascent() - m.descent()) / 2;
    p.drawText(QPointF(at.x() - w / 2, baseline), text);
    p.restore();
}

void fingerBadge(QPainter& p, QPointF at, double s, int finger, const QColor& colour, double opacity) {
    p.save();
    // Multiplied so a badge in an already faded picture fades with it: 0.5 times 0.8 gives 0.4.
    p.setOpacity(p.opacity() * opacity);
    p.setBrush(colour);
    p.setPen(QPen(QColor(8, 6, 6, 230), std::max(1.0, 0.22 * s)));
    p.drawEllipse(at, s, s);
    QFont font = p.font();
    font.setWeight(QFont::ExtraBold);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(1.3 * s))));
    QFontMetricsF m(font);
    QString text = QString::number(finger);
    double w = m.horizontalAdvance(text);
    QPainterPath path;
    // The number becomes an outline so that it can be both stroked and filled.
    path.addText(QPointF(at.x() - w / 2, at.y() + 0.05 * s + (m.ascent() - m.descent()) / 2), font, text);
    // The dark stroke comes first; the white fill then covers its inner half and leaves a rim
    // around the digit.
    p.setPen(QPen(QColor(8, 6, 6, 166), 0.28 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.restore();
}

}  // namespace plivora::render::picture
