#pragma once

namespace plivora {

// Room a grand-staff system needs, in staff spaces: above the right staff's
// top line, between the right staff's bottom line and the left staff's top
// line, below the left staff's bottom line, and from the right staff's bottom
// line down to the baseline of dynamics and hairpins. A system is
// above + 4 + gap + 4 + below spaces high.
struct VerticalExtents {
    double above = 4;
    double gap = 4;
    double below = 3;
    double dynamics = 2.6;
    friend bool operator==(const VerticalExtents&, const VerticalExtents&) = default;
};

// The least room a system gets whatever it holds. The editor's staff uses the
// defaults; the printed page has its own.
struct ExtentMinimums {
    double above = 4;
    double gap = 4;
    double below = 3;
};

// Marks stacked beyond the notes that only the printed page may carry:
// finger numbers over the right hand and under the left, and the right
// hand's button rows beyond its fingers.
struct StackedMarks {
    bool fingers = false;
    bool rows = false;
};

}  // namespace plivora
