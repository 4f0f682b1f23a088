#pragma once

#include <limits>
#include <optional>

#include "notation/notation.h"
#include "notation/vertical_extents.h"

namespace plivora {

// Measures of the grand staff that the engraving, the staff view, the printed
// page and the piano roll's gutter share. Lengths are in staff spaces unless
// they say pixels; a staff step is half a space.

// The ticks from <= tick < to.
struct TickRange {
    Tick from = std::numeric_limits<Tick>::min();
    Tick to = std::numeric_limits<Tick>::max();
};
inline constexpr TickRange kWholeScore{};

// A rectangle in pixels.
struct ScoreRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The room the engraved symbols of the range need: notes with their stems,
// grace notes, hint notes, chord labels, dynamics, bellows and register marks.
// Notation::extents caches the whole score with the default minimums.
VerticalExtents verticalExtents(const Notation& notation, TickRange range = kWholeScore,
                                const ExtentMinimums& minimums = {}, StackedMarks marks = {});

// above + 4 + gap + 4 + below.
double totalHeight(const VerticalExtents& extents);

inline constexpr double kMaxStaffSpace = 12;  // pixels

// The staff space in pixels that fits the whole score's height into `height`
// pixels, at most `maxSpace`. Without a notation the default extents count.
double staffSpaceFor(double height, double maxSpace = kMaxStaffSpace, const Notation* notation = nullptr);

// Where a system of staff space `space` sits when centred in the rectangle:
// the y of the right staff's top line, and the gap and dynamics offsets (in
// spaces) it is drawn with.
struct SystemPlacement {
    double top = 0;
    double gap = 4;
    double dynamics = 2.6;
};
SystemPlacement systemTop(const ScoreRect& rect, double space, const Notation* notation = nullptr);

// The y of a hand's bottom staff line, and of a staff step on the hand's staff.
double bottomLineY(const SystemPlacement& system, double space, Hand hand);
double stepY(const SystemPlacement& system, double space, Hand hand, int step);
int bottomLineStep(Hand hand);

// The clef, key and time header in pixels: clefs from 0.9 spaces, the key
// from 3.6 spaces (1.05 per sign, room for the widest key of the score), then
// the time signature.
double headerWidth(const Notation& notation, double space);
// From the header's right edge to the x of tick 0.
inline constexpr double kLeadInSpaces = 2.2;
// The piano roll's indent of tick 0, in pixels, so both views share one time
// axis: the header and lead-in at the staff space a view of `height` pixels gets.
double gutterWidth(const Notation& notation, double height);

// The hand and staff step under a y position of a staff drawn in `rect`.
struct StaffHit {
    Hand hand = Hand::R;
    int step = 0;
    friend bool operator==(const StaffHit&, const StaffHit&) = default;
};
StaffHit staffHit(const ScoreRect& rect, double y, const Notation& notation);

// What changes at the barline before a bar.
struct SignatureChange {
    int from = 0;       // fifths before
    int to = 0;         // fifths after
    int kept = 0;       // signs common to both keys
    int naturals = 0;   // signs cancelled
    int signs = 0;      // glyphs of the key change: the naturals, then every sign of the new key
    bool time = false;  // the time signature changes
    double width = 0;   // spaces
    friend bool operator==(const SignatureChange&, const SignatureChange&) = default;
};
// None for the first bar and for a barline where nothing changes.
std::optional<SignatureChange> signatureChangeAt(const Notation& notation, std::size_t barIndex);

}  // namespace plivora
