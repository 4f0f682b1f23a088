#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <initializer_list>
#include <utility>

// Small drawing helpers shared by the accordion's body and keyboards.
namespace plivora::render::picture {

// Mixes each channel linearly toward white or black by t.
QColor lighten(const QColor& c, double t);
QColor darken(const QColor& c, double t);
QColor withAlpha(QColor c, double alpha);

using Stops = std::initializer_list<std::pair<double, QColor>>;
// A linear gradient from `from` to `to` with the stops given.
QBrush linear(QPointF from, QPointF to, Stops stops);

// A soft shadow or glow under a rounded rectangle or a circle: the shape
// widened step by step with falling opacity, about `blur` wide.
void softRoundedRect(QPainter& p, const QRectF& r, double radius, double blur, const QColor& colour);
void softCircle(QPainter& p, QPointF centre, double radius, double blur, const QColor& colour);

// Text centred on a point (0.02 u below it), in the semi-bold interface font,
// at min(0.34 u, maxHeight), shrunk to fit maxWidth; nothing below 3 pixels.
void centredLabel(QPainter& p, QPointF at, const QString& text, double unit, double maxWidth, double maxHeight,
                  const QColor& colour);

// A finger badge of radius s at a point.
void fingerBadge(QPainter& p, QPointF at, double s, int finger, const QColor& colour, double opacity = 1);

}  // namespace plivora::render::picture
