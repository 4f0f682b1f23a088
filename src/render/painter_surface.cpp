/*
 * Carries out the engraving's drawing calls on a QPainter. Fill, stroke and line width are kept
 * here and handed to the painter by each call that draws, while clip and opacity live in the
 * painter itself. That is why save and restore must be paired: they move both sets of state
 * together. Text takes its font from a cache, and music text is first filtered against the music
 * font.
 */
#include "render/painter_surface.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include "render/palette.h"

namespace plivora::render {

PainterSurface::PainterSurface(QPainter& painter, const ScoreFonts* fonts) : painter_(painter), fonts_(fonts) {}

QColor PainterSurface::toQColor(const Colour& c) { return qColour(c); }

void PainterSurface::save() {
    painter_.save();
    // The painter's own save knows nothing of these three values, so they need a stack beside it.
    saved_.emplace_back(fill_, stroke_, lineWidth_);
}

void PainterSurface::restore() {
    painter_.restore();
    // A restore without a matching save leaves the current colours and width as they are.
    if (saved_.empty()) return;
    std::tie(fill_, stroke_, lineWidth_) = saved_.back();
    saved_.pop_back();
}

void PainterSurface::clip(const ScoreRect& r) {
    // Clips intersect, so a nested clip can narrow the area but not widen it; the wider area comes
    // back with restore().
    painter_.setClipRect(QRectF(r.x, r.y, r.width, r.height), Qt::IntersectClip);
}

// Replaces the painter's opacity and does not multiply it: 0.5 set twice is still 0.5.
void PainterSurface::setAlpha(double alpha) { painter_.setOpacity(alpha); }

void PainterSurface::fillRect(const ScoreRect& r) { painter_.fillRect(QRectF(r.x, r.y, r.width, r.height), fill_); }

void PainterSurface::strokePolyline(const std::vector<Point>& points) {
    QVector<QPointF> line;
    line.reserve(static_cast<int>(points.size()));
    for (const Point& p : points) line.append(QPointF(p.x, p.y));
    // Set on each call because fillCircle() and text() leave another pen in the painter.
    painter_.setPen(QPen(stroke_, lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPolyline(line.constData(), static_cast<int>(line.size()));
}

void PainterSurface::strokeCircle(Point c, double radius) {
    painter_.setPen(QPen(stroke_, lineWidth_));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(QPointF(c.x, c.y), radius, radius);
}

void PainterSurface::fillCircle(Point c, double radius) {
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(fill_);
    painter_.drawEllipse(QPointF(c.x, c.y), radius, radius);
}

void PainterSurface::fillPath(const std::vector<PathStep>& steps) {
    // A path fills by the odd-even rule by default, so a subpath inside another cuts a hole.
    QPainterPath path;
    for (const PathStep& s : steps) {
        switch (s.kind) {
            case PathStep::Kind::Move:
                path.moveTo(s.to.x, s.to.y);
                break;
            case PathStep::Kind::Line:
                path.lineTo(s.to.x, s.to.y);
                break;
            case PathStep::Kind::Quad:
                path.quadTo(s.control.x, s.control.y, s.to.x, s.to.y);
                break;
            case PathStep::Kind::Close:
                path.closeSubpath();
                break;
        }
    }
    painter_.fillPath(path, fill_);
}

// The returned reference stays valid while the surface lives, because a std::map does not move its
// entries on insertion. The device's resolution goes into the font but not into the key, so the
// cached fonts belong to the one device painted on.
const QFont& PainterSurface::fontFor(const TextStyle& style) {
    auto key = std::make_tuple(static_cast<int>(style.font), style.size, style.weight);
    auto found = fontCache_.find(key);
    if (found != fontCache_.end()) return found->second;
    QFont font;
    if (fonts_) font.setFamily(style.font == FontRole::Music ? fonts_->musicFamily : fonts_->serifFamily);
    // setStyleStrategy replaces the earlier strategy, so the later call for words must leave music
    // out or merging would be back on.
    if (style.font == FontRole::Music) font.setStyleStrategy(QFont::NoFontMerging);
    // Pixel sizes are fractional; QFont only takes whole pixels, so go through points.
    double dpi = painter_.device() ? painter_.device()->logicalDpiY() : 96;
    // On a 300 dpi device a size of 40 becomes 9.6 points, which the device turns back into 40
    // pixels.
    font.setPointSizeF(style.size * 72.0 / dpi);
    // The shipped serif's bold covers too few letters to print a title, so
    // every text keeps the regular face rather than mixing in another font.
    font.setWeight(QFont::Normal);
    // No ligatures in words: a PDF reader maps a ligature glyph ("ft", "ffi")
    // back to no letters, so titles would copy and search with letters lost.
    // Scripts that need shaping (none of the interface's) still get it.
    if (style.font != FontRole::Music) font.setStyleStrategy(QFont::PreferNoShaping);
    return fontCache_.emplace(key, font).first->second;
}

double PainterSurface::textWidth(std::string_view utf8, const TextStyle& style) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Measured for the painter's device, so the width agrees with what is drawn there. Music
    // symbols the font lacks are not taken out first, as text() does.
    return QFontMetricsF(fontFor(style), painter_.device()).horizontalAdvance(text);
}

void PainterSurface::text(Point at, std::string_view utf8, const TextStyle& style, TextAlign align) {
    if (style.font == FontRole::Music && !fonts_) return;
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (style.font == FontRole::Music) {
        QString kept;
        // Going by whole code points keeps a symbol outside the 16-bit range from being tested as
        // two surrogate halves.
        for (char32_t c : text.toUcs4()) {
            if (fonts_->music.supports(c))
                kept.append(QString::fromUcs4(&c, 1));
            else
                missing_.insert(c);
        }
        text = kept;
    }
    if (text.isEmpty()) return;
    const QFont& font = fontFor(style);
    painter_.setFont(font);
    // QPainter draws text with the pen, so the fill colour has to go there.
    painter_.setPen(fill_);
    double x = at.x;
    if (align != TextAlign::Left) {
        // Measured after missing symbols are dropped. For a width of 200 at x = 1000, centred text
        // starts at 900 and right-aligned text at 800.
        double width = QFontMetricsF(font, painter_.device()).horizontalAdvance(text);
        x -= align == TextAlign::Centre ? width / 2 : width;
    }
    painter_.drawText(QPointF(x, at.y), text);
}

}  // namespace plivora::render
