#pragma once

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engrave/drawing_surface.h"
#include "engrave/score_palette.h"
#include "notation/notation.h"
#include "notation/score_metrics.h"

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

// The staff view's horizontal axis: x = music left + 2.2 spaces + tick × scale − left.
struct ScrollOptions {
    double scale = 0.05;  // pixels per tick
    double left = 0;      // pixels scrolled off to the left
    std::optional<Tick> playhead;
};

// The room an engraved system keeps for its brace before the staves, in spaces.
inline constexpr double kBraceSpaces = 1.6;

// A printed system: a fixed space and extents, and its own tick ↔ x maps.
struct SystemLayout {
    double space = 19;
    double above = 4;
    double gap = 4;
    double dynamics = 2.6;
    std::function<double(double)> x;     // tick → x
    std::function<double(double)> tick;  // x → tick
    // The engraved page: the header's own width (clefs, key and, when
    // `timeSignature`, the metre), a brace, and bar numbers only at the start
    // of the system unless `everyBarNumber`. Otherwise the staff view's header
    // and a number on every bar.
    bool engraved = false;
    double header = 0;  // spaces
    bool timeSignature = true;
    bool everyBarNumber = true;
    bool fingers = false;     // finger numbers over the right hand's notes, under the left hand's
    bool buttonRows = false;  // the rows of the right hand's buttons, circled, beyond the fingers
};

// Heads being dragged, drawn where they would land.
struct GhostDrag {
    std::vector<int> ids;
    double dx = 0;  // pixels
    int dSteps = 0;
};

struct RenderOptions {
    ScrollOptions scroll;
    std::optional<SystemLayout> layout;  // system mode when given
    Tick from = 0;                       // system mode: the system's ticks
    Tick until = 0;
    PaletteName palette = PaletteName::Dark;
    bool areaFill = true;  // off where the surface already has its background
    std::unordered_set<int> selected;
    std::vector<HitBox>* hits = nullptr;  // cleared and filled when given
    std::optional<GhostDrag> ghost;
};

// Engraves the notation as an accordion grand staff into `rect`: the staff
// view's scrolling strip (scroll mode) or one printed system (system mode).
void renderScore(DrawingSurface& surface, const Notation& notation, const ScoreRect& rect,
                 const RenderOptions& options);

}  // namespace plivora
