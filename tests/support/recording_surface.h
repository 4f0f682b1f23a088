#pragma once

// A drawing surface that keeps every call, so tests can ask where a head, an
// accidental or a beam landed without comparing pixels.
#include <string>
#include <vector>

#include "engrave/drawing_surface.h"
#include "engrave/engraved_system.h"
#include "engrave/glyphs.h"

namespace plivora::testing {

// A recorded call is the engraving's own item; its colour is the fill in
// force for every kind of call, and the alpha is kept beside it.
struct Drawn : EngravedItem {
    double alpha = 1;
};

class RecordingSurface : public DrawingSurface {
public:
    explicit RecordingSurface(bool fontLoaded = true) : font_(fontLoaded) {}
    bool musicFontLoaded() const override { return font_; }
    void save() override { stack_.push_back({fill_, alpha_}); }
    void restore() override {
        if (stack_.empty()) return;
        fill_ = stack_.back().first;
        alpha_ = stack_.back().second;
        stack_.pop_back();
    }
    void clip(const ScoreRect&) override {}
    void setAlpha(double alpha) override { alpha_ = alpha; }
    void setLineWidth(double) override {}
    void setFill(const Colour& colour) override { fill_ = colour; }
    void setStroke(const Colour&) override {}
    void fillRect(const ScoreRect& rect) override {
        Drawn d = make(Drawn::Kind::Rect);
        d.rect = rect;
        calls.push_back(d);
    }
    void strokePolyline(const std::vector<Point>& points) override {
        Drawn d = make(Drawn::Kind::Polyline);
        d.points = points;
        calls.push_back(d);
    }
    void strokeCircle(Point c, double r) override { circle(Drawn::Kind::Circle, c, r); }
    void fillCircle(Point c, double r) override { circle(Drawn::Kind::Disc, c, r); }
    void fillPath(const std::vector<PathStep>& path) override {
        Drawn d = make(Drawn::Kind::Path);
        d.path = path;
        calls.push_back(d);
    }
    void text(Point at, std::string_view utf8, const TextStyle& style, TextAlign align) override {
        Drawn d = make(Drawn::Kind::Text);
        d.points = {at};
        d.text = std::string(utf8);
        d.style = style;
        d.align = align;
        calls.push_back(d);
    }

    std::vector<Drawn> calls;

    // The positions of every music-font text that is exactly this glyph.
    std::vector<Point> glyphs(char32_t code) const {
        std::vector<Point> out;
        for (const Drawn& d : calls)
            if (d.kind == Drawn::Kind::Text && d.style.font == FontRole::Music && d.text == glyph::text(code))
                out.push_back(d.points.front());
        return out;
    }
    std::vector<const Drawn*> of(Drawn::Kind kind) const {
        std::vector<const Drawn*> out;
        for (const Drawn& d : calls)
            if (d.kind == kind) out.push_back(&d);
        return out;
    }

private:
    Drawn make(Drawn::Kind kind) const {
        Drawn d;
        d.kind = kind;
        d.colour = fill_;
        d.alpha = alpha_;
        return d;
    }
    void circle(Drawn::Kind kind, Point c, double r) {
        Drawn d = make(kind);
        d.points = {c};
        d.radius = r;
        calls.push_back(d);
    }
    bool font_;
    Colour fill_;
    double alpha_ = 1;
    std::vector<std::pair<Colour, double>> stack_;
};

}  // namespace plivora::testing
