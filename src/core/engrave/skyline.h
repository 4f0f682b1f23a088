#pragma once

#include <array>
#include <vector>

#include "engrave/engraving_style.h"
#include "notation/notation.h"
#include "notation/score_metrics.h"

namespace plivora {

struct PlacedSystem;

// The outline of what a printed system holds, staff by staff: for narrow
// strips across the line, how far its symbols reach above each staff's top
// line and below its bottom line, in staff spaces (0: within the staff).
// Stems, beams, ledger notes, ties, slurs, articulations, tuplet numbers,
// graces, hints, fingers and rows, chord letters, bellows and register marks
// count; the dynamics between the staves are kept apart, as the strips they
// take, for they stand on one line of their own.
struct Skyline {
    double left = 0;                           // pixels: the x where the first strip starts
    double strip = 1;                          // pixels: each strip's width
    std::array<std::vector<double>, 2> above;  // per hand (kHands order)
    std::array<std::vector<double>, 2> below;
    std::vector<bool> dynamics;  // strips with a dynamic or a hairpin

    std::size_t size() const { return dynamics.size(); }
    // Raise the outline over [x0, x1] pixels to at least `reach`.
    void reachAbove(Hand hand, double x0, double x1, double reach);
    void reachBelow(Hand hand, double x0, double x1, double reach);
    void markDynamics(double x0, double x1);
};

// Strips of half a space.
inline constexpr double kSkylineStripSpaces = 0.5;

// The skyline of one placed system whose line runs from `left` to `right`
// pixels, at `space` pixels per staff space.
Skyline systemSkyline(const Notation& notation, const PlacedSystem& placed, double left, double right, double space,
                      StackedMarks marks, const EngravingStyle& style = kEngravingStyle);

// The room a system's skyline needs between and around its staves, no less
// than the style's minimums.
VerticalExtents extentsOf(const Skyline& skyline, const EngravingStyle& style = kEngravingStyle);

// The distance in spaces from the upper system's bottom line down to the
// lower system's top line: their outlines at least the style's air apart, and
// never less than the minimum system distance.
double systemDistance(const Skyline& upper, const Skyline& lower, const EngravingStyle& style = kEngravingStyle);

}  // namespace plivora
