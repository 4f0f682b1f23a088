#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "notation/notation.h"
#include "notation/score_header.h"
#include "notation/score_metrics.h"

namespace plivora {

// The printed page, in units of a 300-dpi A4 page.
inline constexpr double kPageWidth = 2480;
inline constexpr double kPageHeight = 3508;
inline constexpr double kPageMargin = 200;
inline constexpr double kPageSpace = 19;         // pixels per staff space
inline constexpr double kSystemGapSpaces = 2.5;  // between systems
inline constexpr double kLastSystemStretch = 1.6;
inline constexpr ExtentMinimums kPageMinimums{5.5, 6, 5};

// One horizontal spacing unit of a system, in staff spaces: the room of the
// symbols before the next column, and the room its duration gets.
struct SpacingColumn {
    Tick tick = 0;
    double fixed = 0;  // does not stretch
    double flex = 0;   // stretches
    friend bool operator==(const SpacingColumn&, const SpacingColumn&) = default;
};

struct System {
    Tick from = 0;  // the start of its first bar
    Tick to = 0;    // the end of its last bar
    std::vector<SpacingColumn> gaps;
};

// One column per bar start and per note or rest start, spaced by duration and
// by what needs room before the next column.
std::vector<SpacingColumn> columnsFor(const Notation& notation);

// The width for columns on a page, in spaces.
double availableSpaces(const Notation& notation);

// Whole bars in order, filling each system while its natural width fits; a bar
// wider than the page stands alone, uncompressed.
std::vector<System> breakSystems(const Notation& notation, const std::vector<SpacingColumn>& columns, double available);

// A system as placed on its page.
struct PlacedSystem {
    System system;
    int page = 0;    // from 0
    double top = 0;  // the y where its rectangle starts
    double height = 0;
    VerticalExtents extents;
    double stretch = 1;
    std::vector<double> xs;  // one per column, then the end

    double x(double tick) const;  // linear between columns, 0.05 px per tick beyond
    double tick(double x) const;
};

// The foot of the page: the page number's baseline and, above it, the
// copyright's last line; earlier copyright lines stand a step higher each.
inline constexpr double kPageNumberBaseline = kPageHeight - 100;
inline constexpr double kCopyrightBaseline = kPageNumberBaseline - 64;
inline constexpr double kCopyrightSize = 34;
inline constexpr double kCopyrightLineStep = 40;

// A header text as printed lines: split at its line breaks, each trimmed,
// blank ones dropped; the lines beyond `most` join the last one after a blank,
// so words never run together.
std::vector<std::string> printedLines(std::string_view text, std::size_t most);

struct PagePlan {
    int pages = 1;
    double gutter = 0;  // header and lead-in in pixels
    std::vector<PlacedSystem> systems;
    std::vector<std::string> copyright;  // first page, top line first; two only when the systems leave room
};

// Title block on the first page, then systems top to bottom, a new page when
// the next one does not fit.
PagePlan planPages(const Notation& notation, const ScoreHeader& header);

}  // namespace plivora
