#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engrave/drawing_surface.h"
#include "notation/notation.h"

namespace plivora {

// Where a head was drawn, for the mouse.
struct HitBox {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    int id = 0;  // the project note's id
    friend bool operator==(const HitBox&, const HitBox&) = default;
};

// Heads being dragged, drawn where they would land.
struct GhostDrag {
    std::vector<int> ids;
    double dx = 0;  // pixels
    int dSteps = 0;
};

// One positioned mark of an engraved system: a filled rectangle, a stroked
// polyline or circle, a disc, a filled outline or a text. `colour` is the
// fill, or the stroke of a polyline or circle.
struct EngravedItem {
    enum class Kind { Rect, Polyline, Circle, Disc, Path, Text };
    Kind kind = Kind::Rect;
    ScoreRect rect;             // Rect
    std::vector<Point> points;  // Polyline; Circle and Disc: the centre; Text: the baseline point
    double radius = 0;
    std::vector<PathStep> path;
    std::string text;
    TextStyle style;
    TextAlign align = TextAlign::Left;
    Colour colour;
    double lineWidth = 1;
    // The note whose head, accidental or tie this is (an index into the
    // system's notes): it takes the selection's or the sounding colour.
    std::optional<std::size_t> note;
    // Drawn faded once the playhead has reached this tick.
    std::optional<Tick> fadeAt;
};

// A note as far as its colour while playing goes.
struct EngravedNote {
    int id = 0;
    Tick tick = 0;
    Tick end = 0;
    std::optional<int> finger;
};

// The engraving of one system or of one stretch of the staff view's strip:
// every mark positioned, in painting order, with the heads' hit boxes. It
// knows nothing of the selection or the playhead; the painter applies them.
struct EngravedSystem {
    ScoreRect rect;              // everything is clipped to it
    std::optional<Colour> area;  // the background, filled first
    std::vector<EngravedItem> items;
    std::vector<EngravedNote> notes;
    std::vector<HitBox> hits;
    // What the overlay needs: the staff space, the music's horizontal extent,
    // the staves' vertical one and the time axis.
    double space = 0;
    double musicLeft = 0;
    double right = 0;
    double top = 0;                   // the right hand's top line
    double bottom = 0;                // the left hand's bottom line
    std::function<double(double)> x;  // tick → x
    bool empty() const { return items.empty(); }
};

// The live state painted over an engraving.
struct ScoreOverlay {
    std::unordered_set<int> selected;
    std::optional<Tick> playhead;
    std::optional<GhostDrag> ghost;
};

// Paints an engraved system, restyled by the overlay's selection and playhead,
// then the overlay's drag preview and playhead line on top.
void paintSystem(DrawingSurface& surface, const EngravedSystem& system, const ScoreOverlay& overlay = {});

// The topmost hit box under a point, if any, with `tolerance` pixels of slack left and right.
const HitBox* hitAt(const std::vector<HitBox>& hits, double x, double y, double tolerance = 0);

}  // namespace plivora
