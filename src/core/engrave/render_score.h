#pragma once

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engrave/drawing_surface.h"
#include "engrave/engraved_system.h"
#include "engrave/engraving_style.h"
#include "engrave/score_palette.h"
#include "notation/notation.h"
#include "notation/score_metrics.h"

namespace plivora {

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

// What an engraving depends on, apart from the notation and its rectangle.
struct EngraveOptions {
    double scale = 0.05;                 // scroll mode: pixels per tick
    double left = 0;                     // scroll mode: pixels scrolled off to the left
    std::optional<SystemLayout> layout;  // system mode when given
    Tick from = 0;                       // system mode: the system's ticks
    Tick until = 0;
    PaletteName palette = PaletteName::Dark;
    bool areaFill = true;   // off where the surface already has its background
    bool musicFont = true;  // without it only lines, barlines, bar numbers and the header background
    EngravingStyle style;
};

// Engraves the notation as an accordion grand staff into `rect`: the staff
// view's scrolling strip (scroll mode) or one printed system (system mode).
// Empty when there is nothing to engrave (no bars, a rectangle too small).
EngravedSystem engraveSystem(const Notation& notation, const ScoreRect& rect, const EngraveOptions& options);

// Engraving and painting in one call, for a surface painted once.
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

    EngraveOptions engraving(bool musicFont) const;
    ScoreOverlay overlay() const;
};

void renderScore(DrawingSurface& surface, const Notation& notation, const ScoreRect& rect,
                 const RenderOptions& options);

}  // namespace plivora
