#pragma once

#include <string_view>
#include <vector>

#include "notation/score_metrics.h"

namespace plivora {

// A colour with its own opacity (0..1).
struct Colour {
    int r = 0;
    int g = 0;
    int b = 0;
    double a = 1;
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// One step of a filled outline: move, straight line, quadratic curve through
// the control point, or close.
struct PathStep {
    enum class Kind { Move, Line, Quad, Close };
    Kind kind = Kind::Move;
    Point to;
    Point control;  // Quad only
    friend bool operator==(const PathStep&, const PathStep&) = default;
};

// The fonts an engraving uses: the music font (SMuFL code points as text),
// the small sans face of bar numbers and the serif of labels and titles.
enum class FontRole { Music, BarNumber, Serif };

struct TextStyle {
    FontRole font = FontRole::Music;
    double size = 16;  // pixels
    int weight = 400;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

enum class TextAlign { Left, Centre, Right };

// What the engraving draws on. The owner has applied any device scaling; every
// length is in the surface's pixels. Text is drawn in the fill colour with its
// alphabetic baseline at `at`; strokes use the stroke colour and line width.
// The global alpha multiplies every colour's own.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // Until the music font is there, only lines, barlines, bar numbers, the
    // header background and the playhead are drawn.
    virtual bool musicFontLoaded() const = 0;

    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void clip(const ScoreRect& rect) = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual void setLineWidth(double width) = 0;
    virtual void setFill(const Colour& colour) = 0;
    virtual void setStroke(const Colour& colour) = 0;

    virtual void fillRect(const ScoreRect& rect) = 0;
    virtual void strokePolyline(const std::vector<Point>& points) = 0;
    virtual void strokeCircle(Point centre, double radius) = 0;
    virtual void fillCircle(Point centre, double radius) = 0;
    virtual void fillPath(const std::vector<PathStep>& path) = 0;
    virtual void text(Point at, std::string_view utf8, const TextStyle& style, TextAlign align) = 0;
};

}  // namespace plivora
