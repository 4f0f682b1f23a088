#pragma once

#include <map>
#include <set>
#include <tuple>

#include <QColor>
#include <QFont>
#include <QPainter>

#include "engrave/drawing_surface.h"
#include "render/score_fonts.h"

namespace plivora::render {

// The engraving's drawing surface on a QPainter (screen tiles, images, PDF
// pages). Music symbols are text in the music font with font merging off, so
// a code point the font lacks is recorded in missingGlyphs() and left out,
// never drawn from another font.
class PainterSurface : public DrawingSurface {
public:
    // Without fonts the surface reports the music font as not loaded.
    PainterSurface(QPainter& painter, const ScoreFonts* fonts);

    bool musicFontLoaded() const override { return fonts_ != nullptr; }
    void save() override;
    void restore() override;
    void clip(const ScoreRect& rect) override;
    void setAlpha(double alpha) override;
    void setLineWidth(double width) override { lineWidth_ = width; }
    void setFill(const Colour& colour) override { fill_ = toQColor(colour); }
    void setStroke(const Colour& colour) override { stroke_ = toQColor(colour); }
    void fillRect(const ScoreRect& rect) override;
    void strokePolyline(const std::vector<Point>& points) override;
    void strokeCircle(Point centre, double radius) override;
    void fillCircle(Point centre, double radius) override;
    void fillPath(const std::vector<PathStep>& path) override;
    void text(Point at, std::string_view utf8, const TextStyle& style, TextAlign align) override;

    double textWidth(std::string_view utf8, const TextStyle& style);
    const std::set<char32_t>& missingGlyphs() const { return missing_; }
    static QColor toQColor(const Colour& colour);

private:
    const QFont& fontFor(const TextStyle& style);

    QPainter& painter_;
    const ScoreFonts* fonts_;
    QColor fill_{Qt::black};
    QColor stroke_{Qt::black};
    double lineWidth_ = 1;
    std::vector<std::tuple<QColor, QColor, double>> saved_;
    std::map<std::tuple<int, double, int>, QFont> fontCache_;
    std::set<char32_t> missing_;
};

}  // namespace plivora::render
