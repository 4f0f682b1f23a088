#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engrave/render_score.h"
#include "notation/notation.h"
#include "notation/score_header.h"
#include "notation/score_metrics.h"
#include "project/print_settings.h"

namespace plivora {

// The printed page, in units of a 300-dpi A4 page.
inline constexpr double kPageWidth = 2480;
inline constexpr double kPageHeight = 3508;
inline constexpr double kPageMargin = 200;
inline constexpr double kPageSpace = 19;         // pixels per staff space
inline constexpr double kSystemGapSpaces = 2.5;  // between systems
inline constexpr double kLastSystemStretch = 1.6;
inline constexpr ExtentMinimums kPageMinimums{5.5, 6, 5};

// The horizontal spacing of a printed system, in staff spaces: the room a
// column always takes, what symbols before the next column add, and how a
// duration turns into stretchable room.
struct SpacingStyle {
    double column = 1.5;      // a head and the air around it
    double barline = 2.4;     // before a barline
    double accidental = 1.1;  // per accidental at the next column, at most three
    double grace = 2;         // before a grace group
    double arpeggio = 1.1;    // before a chord with an arpeggio sign
    double hint = 2;          // before a bracketed hint note
    // Screen: flex = logFactor × log2(1 + 4 × length / ppq), the staff view's
    // columns. Engraved: the shortest column of a system gets `shortest`, and
    // every doubling of the duration `doubling` more (as engravers space).
    bool relative = false;
    double logFactor = 2.2;
    double shortest = 1.0;
    double doubling = 1.1;
    // Header, in spaces: the clefs, each key sign, the room after the key, the
    // time signature with its air.
    double clefs = 3.4;
    double keySign = 1.05;
    double afterKey = 0.7;
    double timeSignature = 2.6;
};
SpacingStyle spacingStyle(PrintLayout layout);

// One horizontal spacing unit of a system, in staff spaces: the room of the
// symbols before the next column, and the room its duration gets.
struct SpacingColumn {
    Tick tick = 0;
    double fixed = 0;  // does not stretch
    double flex = 0;   // stretches
    Tick length = 0;   // ticks to the next column
    friend bool operator==(const SpacingColumn&, const SpacingColumn&) = default;
};

struct System {
    Tick from = 0;  // the start of its first bar, or where a split bar goes on
    Tick to = 0;    // the end of its last bar, or where a split bar breaks
    std::vector<SpacingColumn> gaps;
    double header = 0;          // clefs, key and time in spaces
    bool timeSignature = true;  // the header shows the time signature
};

// One column per bar start and per note or rest start, spaced by duration and
// by what needs room before the next column. With a relative style the flex
// is set per system (breakSystems), by its shortest column.
std::vector<SpacingColumn> columnsFor(const Notation& notation, const SpacingStyle& style = {});

// Whole bars in order, filling each system while its natural width fits in
// `line` spaces less its header; a bar wider than that stands alone and is
// compressed to it (the flex shrinks, the fixed room stays), and one whose
// fixed room alone does not fit is split at beats over several systems.
std::vector<System> breakSystems(const Notation& notation, const std::vector<SpacingColumn>& columns, double line,
                                 const SpacingStyle& style = {});

// A system as placed on its page.
struct PlacedSystem {
    System system;
    int page = 0;    // from 0
    double top = 0;  // the y where its rectangle starts
    double height = 0;
    VerticalExtents extents;
    double stretch = 1;      // below 1 when a bar wider than the line is compressed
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
    double space = kPageSpace;  // pixels per staff space
    PrintLayout layout = PrintLayout::Engraved;
    std::vector<PlacedSystem> systems;
    std::vector<std::string> copyright;  // first page, top line first; two only when the systems leave room
};

// Pixels per staff space on the 300-dpi page for a staff of that height.
double pageSpaceFor(const PrintSettings& settings);

// Title block on the first page, then systems top to bottom, a new page when
// the next one does not fit. The screen layout stacks the systems' boxes; the
// engraved one places each system as close to the one above as their
// skylines and the style's minimum distances let it, and spreads the room a
// full page has left evenly between its systems.
PagePlan planPages(const Notation& notation, const ScoreHeader& header, const PrintSettings& settings = {});

// Where and how one system of the plan is engraved on its page. The options
// refer to `placed`, which must outlive them.
ScoreRect printedRect(const PlacedSystem& placed);
RenderOptions printedSystemOptions(const PagePlan& plan, const PlacedSystem& placed, const PrintSettings& settings);

}  // namespace plivora
