// The printed page as a player reads it: every system engraved as the PDF
// engraves it, onto recording surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "arrange/arranger.h"
#include "core/notation/notation_fixture.h"
#include "engrave/page_layout.h"
#include "notation/notation_for_project.h"
#include "support/recording_surface.h"

namespace plivora {
namespace {

using namespace plivora::testing;

// One system as drawn. placed points into the plan of the Printed that holds it: moving that
// Printed keeps the vector's elements where they are, but a copy would still point into the
// source's plan, and resizing plan.systems could leave placed dangling.
struct PrintedSystem {
    const PlacedSystem* placed = nullptr;
    RecordingSurface surface;
    double space = 0;
    double end = 0;  // the final barline's x
};

struct Printed {
    PagePlan plan;
    std::vector<PrintedSystem> systems;
};

// Plans first and stores the plan in out, since the loop takes addresses of its systems. Each
// system then goes through renderScore onto a surface of its own, with the rectangle and options
// that the plan prescribes, so a test sees one system at a time without its neighbours in the way.
Printed print(const Notation& n, const PrintSettings& settings = {}) {
    Printed out;
    out.plan = planPages(n, {}, settings);
    for (const PlacedSystem& placed : out.plan.systems) {
        PrintedSystem s;
        s.placed = &placed;
        s.space = out.plan.space;
        // The barline stands 2.1 spaces before the x of the system's last tick: with a space of 10
        // and an end at 900 that is 879.
        s.end = placed.x(static_cast<double>(placed.system.to)) - 2.1 * s.space;
        renderScore(s.surface, n, printedRect(placed), printedSystemOptions(out.plan, placed, settings));
        out.systems.push_back(std::move(s));
    }
    return out;
}

// The filled outlines with a curve: braces, ties and slurs, not sloped beams.
std::vector<const Drawn*> curves(const RecordingSurface& s) {
    // Keeps each filled path that has at least one Quad step; a path of straight steps alone is
    // left out. The pointers lead into the surface's calls, so the surface must outlive them.
    std::vector<const Drawn*> out;
    for (const Drawn* d : s.of(Drawn::Kind::Path))
        if (std::any_of(d->path.begin(), d->path.end(),
                        [](const PathStep& p) { return p.kind == PathStep::Kind::Quad; }))
            out.push_back(d);
    return out;
}

// What should be printed: the heads in both hands' segments, rests left out. A note split into
// tied segments counts once for each segment, as it is drawn, which makes this comparable with
// headsDrawn.
std::size_t headsOf(const Notation& n) {
    std::size_t count = 0;
    for (Hand hand : kHands)
        for (const NoteSegment& seg : n.segmentsOf(hand))
            if (!seg.rest) count += seg.heads.size();
    return count;
}

std::size_t headsDrawn(const RecordingSurface& s) {
    return s.glyphs(glyph::kBlackHead).size() + s.glyphs(glyph::kHalfHead).size() + s.glyphs(glyph::kWholeHead).size();
}

// The rightmost x any call reaches (a text by its start, plus a glyph's width).
double rightmost(const RecordingSurface& s, double space) {
    double right = 0;
    for (const Drawn& d : s.calls) {
        switch (d.kind) {
            case Drawn::Kind::Rect:
                right = std::max(right, d.rect.x + d.rect.width);
                break;
            case Drawn::Kind::Text:
                right = std::max(right, d.points.front().x + 1.3 * space);
                break;
            case Drawn::Kind::Path:
                // A quadratic curve stays within the triangle of its end points and control point,
                // so including the control point can overstate the reach but not miss a bulge.
                for (const PathStep& p : d.path) right = std::max({right, p.to.x, p.control.x});
                break;
            default:
                for (const Point& p : d.points) right = std::max(right, p.x);
        }
    }
    return right;
}

const PrintSettings kEngraved{};
const PrintSettings kScreen{PrintLayout::Screen};

// A mark's box, a text by the glyph it shows: a head from its left, a
// centred digit round its middle.
ScoreRect markBox(const Drawn& d, double sp) {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    auto add = [&](Point p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    switch (d.kind) {
        case Drawn::Kind::Rect:
            return d.rect;
        case Drawn::Kind::Path:
            for (const PathStep& p : d.path)
                if (p.kind != PathStep::Kind::Close) add(p.to);
            break;
        // Returned directly, since one anchor gives no extent: the box is 1.2 spaces wide and one
        // high, with the anchor at half its height. With a space of 10, a centred digit at 100, 50
        // takes 94 to 106 across and 45 to 55 down.
        case Drawn::Kind::Text: {
            const Point p = d.points.front();
            const double left = d.align == TextAlign::Centre ? p.x - 0.6 * sp : p.x;
            return {left, p.y - 0.5 * sp, 1.2 * sp, sp};
        }
        default:
            for (const Point& p : d.points) add(p);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST(PrintedScore, ATupletNumberHasARoomOfItsOwnClearOfNotesBeamsAndTheOtherStaff) {
    // High right-hand triplets, stems down, their numbers below; the left
    // hand in triplets high above its staff at the same time; then the other
    // way round.
    std::vector<NotationInput> events;
    int id = 1;
    // 320 ticks are a third of a quarter, so the twelve steps make four triplets in each hand. The
    // first bar holds 84, 86, 88 over 67, 69, 71; the second, written at 3840 + t, holds 52, 50,
    // 48 over 40, 42, 44.
    for (Tick t = 0; t < 4 * kQ; t += 320) {
        const int k = static_cast<int>(t / 320 % 3);
        events.push_back(event(id++, Hand::R, t, 320, {84 + 2 * k}));
        events.push_back(event(id++, Hand::L, t, 320, {67 + 2 * k}));
        events.push_back(event(id++, Hand::R, 3840 + t, 320, {52 - 2 * k}));
        events.push_back(event(id++, Hand::L, 3840 + t, 320, {40 + 2 * k}));
    }
    const Printed p = print(notate(std::move(events)));
    const double sp = p.plan.space;
    int numbers = 0;
    for (const PrintedSystem& s : p.systems) {
        for (const Drawn& number : s.surface.calls) {
            // Tuplet digits have glyphs of their own, so a 3 in another role is not taken for one.
            if (number.kind != Drawn::Kind::Text || number.text != glyph::text(glyph::kTupletDigit0 + 3)) continue;
            ++numbers;
            const Point at = number.points.front();
            const ScoreRect box{at.x - 0.6 * sp, at.y - kEngravingStyle.tupletNumberHeight * sp, 1.2 * sp,
                                kEngravingStyle.tupletNumberHeight * sp};
            for (const Drawn& other : s.surface.calls) {
                // Compared by address, so just this call is passed over and another triplet's
                // number still counts as an obstacle.
                if (&other == &number) continue;
                const ScoreRect b = markBox(other, sp);
                const bool overlaps = box.x < b.x + b.width && b.x < box.x + box.width && box.y < b.y + b.height &&
                                      b.y < box.y + box.height;
                EXPECT_FALSE(overlaps) << "number at " << at.x << ", " << at.y << " against a mark at " << b.x << ", "
                                       << b.y << " (" << b.width << " × " << b.height << ")";
            }
        }
    }
    // Two bars, two hands and four triplets each make 2 * 2 * 4 = 16. The count also shows that
    // the checks above ran.
    EXPECT_EQ(numbers, 16);
}

// Points along the curved outlines (slurs and ties) of a surface.
std::vector<Point> curvePoints(const RecordingSurface& s) {
    std::vector<Point> out;
    for (const Drawn* d : curves(s)) {
        // Follows the pen: a step names only where it ends, so a curve's start is the end of the
        // step before. It is moved on after the sampling, or the curve would start at its own end.
        Point at{};
        for (const PathStep& p : d->path) {
            // Twenty-one points by the quadratic Bézier formula. The limit is a little over 1
            // because adding 0.05 twenty times may land just past it, which would lose the end
            // point. Halfway, heights of 0, 10 and 0 for start, control and end give 0.5 * 10 = 5.
            if (p.kind == PathStep::Kind::Quad)
                for (double t = 0; t <= 1.0001; t += 0.05)
                    out.push_back({(1 - t) * (1 - t) * at.x + 2 * t * (1 - t) * p.control.x + t * t * p.to.x,
                                   (1 - t) * (1 - t) * at.y + 2 * t * (1 - t) * p.control.y + t * t * p.to.y});
            if (p.kind != PathStep::Kind::Close) at = p.to;
        }
    }
    return out;
}

// A slur from a note on the other side of the staff into a tuplet passes its
// notes on their stems' side, where the tuplet's number stands: the number
// (and its bracket) keep clear of the curve.
TEST(PrintedScore, ATupletNumberKeepsClearOfASlurOnItsSide) {
    struct Case {
        const char* name;
        std::vector<Played> notes;
        int digit;
    };
    const Case cases[] = {
        {"a slur below into high triplets",
         {{0, kQ, 60}, {kQ, 320, 84}, {kQ + 320, 320, 86}, {kQ + 640, 320, 88}, {2 * kQ, 2 * kQ, 72}},
         3},
        {"a slur above into low triplets",
         {{0, kQ, 88}, {kQ, 320, 60}, {kQ + 320, 320, 62}, {kQ + 640, 320, 64}, {2 * kQ, 2 * kQ, 72}},
         3},
        {"a slur below into a high quarter and eighth triplet",
         {{0, kQ, 60}, {kQ, 640, 84}, {kQ + 640, 320, 88}, {2 * kQ, 2 * kQ, 72}},
         3},
        {"a slur below into a high quintuplet",
         {{0, kQ, 60},
          {kQ, 192, 84},
          {kQ + 192, 192, 86},
          {kQ + 384, 192, 88},
          {kQ + 576, 192, 86},
          {kQ + 768, 192, 84},
          {2 * kQ, 2 * kQ, 72}},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotationExtras extras;
        // Ids count from 1 in the order of the notes, and the last note is the half note after the
        // tuplet. size - 1 is therefore the tuplet's last note: 4 of 5 in the first case, 6 of 7
        // in the quintuplet.
        extras.slurs = {{1, static_cast<int>(c.notes.size()) - 1}};
        const Notation n = notate(rightHand(c.notes), {{0, 4, 4}}, {{0, 0}}, extras);
        // Without the slur in the notation the check below would pass with nothing to avoid.
        ASSERT_EQ(n.slurs.size(), 1u);
        const Printed p = print(n);
        const double sp = p.plan.space;
        int numbers = 0;
        for (const PrintedSystem& s : p.systems) {
            const std::vector<Point> slur = curvePoints(s.surface);
            for (const Drawn& number : s.surface.calls) {
                if (number.kind != Drawn::Kind::Text ||
                    number.text != glyph::text(glyph::kTupletDigit0 + static_cast<char32_t>(c.digit)))
                    continue;
                ++numbers;
                const Point at = number.points.front();
                const double top = at.y - kEngravingStyle.tupletNumberHeight * sp;
                for (const Point& q : slur)
                    EXPECT_FALSE(q.x > at.x - 0.6 * sp && q.x < at.x + 0.6 * sp && q.y > top && q.y < at.y)
                        << "the slur passes the number at " << at.x << ", " << at.y << " at " << q.x << ", " << q.y;
            }
        }
        // Exactly one, so a number left out does not pass for one that keeps clear.
        EXPECT_EQ(numbers, 1);
    }
}

TEST(PrintedScore, BarsWiderThanTheLineAreCompressedAndEveryHeadIsOnThePage) {
    struct Case {
        const char* name;
        Notation notation;
    };
    // Each piece has a bar too dense for one line: 24 sixteenths in 5760 ticks, 84 sextuplet notes
    // in 13440, and 64 thirty-seconds in 7680. The first and last put a plain 4/4 bar in front,
    // while the second starts with its wide bar.
    std::vector<Played> sixteenths{{0, 4 * kQ, 60}};
    for (Tick t = 3840; t < 3840 + 6 * kQ; t += 240) sixteenths.push_back({t, 240, 60 + static_cast<int>(t / 240 % 7)});
    std::vector<Played> fourteen;
    for (Tick t = 0; t < 14 * kQ; t += 160) fourteen.push_back({t, 160, 62 + static_cast<int>(t / 160 % 5)});
    std::vector<Played> eightFour{{0, 4 * kQ, 60}};
    for (Tick t = 3840; t < 3840 + 8 * kQ; t += 120) eightFour.push_back({t, 120, 61 + static_cast<int>(t / 120 % 2)});
    std::vector<Case> cases;
    cases.push_back({"12/8 of sixteenths", notate(rightHand(sixteenths), {{0, 4, 4}, {3840, 12, 8}})});
    cases.push_back({"14/4 of sextuplet sixteenths", notate(rightHand(fourteen), {{0, 14, 4}})});
    cases.push_back({"8/4 of thirty-seconds", notate(rightHand(eightFour), {{0, 4, 4}, {3840, 8, 4}})});
    for (const Case& c : cases)
        for (const PrintSettings& settings : {kEngraved, kScreen}) {
            SCOPED_TRACE(std::string(c.name) + (settings.layout == PrintLayout::Screen ? " on screen" : " engraved"));
            Printed printed = print(c.notation, settings);
            std::size_t drawn = 0;
            for (const PrintedSystem& s : printed.systems) {
                // Summed over the systems, because the expected total is for the whole piece; a
                // head lost or drawn twice shows up as a difference.
                drawn += headsDrawn(s.surface);
                // Half a space of slack, since rightmost only estimates how wide a text is; the
                // layout's own end gets none beyond rounding.
                EXPECT_LE(rightmost(s.surface, s.space), kPageWidth - kPageMargin + 0.5 * s.space);
                EXPECT_LE(s.placed->xs.back(), kPageWidth - kPageMargin + 1e-6);
            }
            EXPECT_EQ(drawn, headsOf(c.notation));
        }
}

// Bars of eighths, with a note tied, a slur and a hairpin over the first
// system break; the tie replaces the next bar's first eighth, so the spacing
// and the break stay where they were.
TEST(PrintedScore, TiesSlursAndHairpinsEndAtTheBreakAndGoOnInTheNextSystem) {
    std::vector<Played> eighths;
    for (Tick t = 0; t < 24 * 3840; t += 480) eighths.push_back({t, 480, 67 + static_cast<int>(t / 480 % 3)});
    // The break is not fixed in the test but taken from a first plan of the plain eighths, so it
    // follows the layout's spacing.
    const Tick breakTick = planPages(notate(rightHand(eighths)), {}).systems.at(0).system.to;
    std::vector<Played> tied;
    for (const Played& p : eighths) {
        // The note at the break is dropped and the one before it doubled to 960 ticks, so it
        // sounds across the break and has to be tied there.
        if (p.tick == breakTick) continue;
        tied.push_back(p);
        if (p.tick == breakTick - 480) tied.back().dur = 960;
    }
    NotationExtras extras;
    int before = 0, after = 0;
    // Ids are looked up after the rewrite, since dropping a note shifts those behind it. For a
    // break at 15360, the note at 13920 is the 30th and the one at 15840 the 33rd.
    for (std::size_t i = 0; i < tied.size(); ++i) {
        if (tied[i].tick == breakTick - 1440) before = static_cast<int>(i) + 1;
        if (tied[i].tick == breakTick + 480) after = static_cast<int>(i) + 1;
    }
    extras.slurs = {{before, after}};
    extras.dynamics = {{breakTick - 960, "cresc", breakTick + 960}};
    Notation n = notate(rightHand(tied), {{0, 4, 4}}, {{0, 0}}, extras);
    Printed printed = print(n);
    ASSERT_GE(printed.systems.size(), 2u);
    // Everything below measures against breakTick, so the rewritten piece has to break at the same
    // place.
    ASSERT_EQ(printed.systems[0].placed->system.to, breakTick);
    const PrintedSystem& first = printed.systems[0];
    const PrintedSystem& second = printed.systems[1];
    // Nothing of the first system's curves and hairpins passes its final barline.
    auto paths = [](const PrintedSystem& s) { return curves(s.surface); };
    // Two-point lines whose ends differ in height; in these systems that picks a hairpin's two
    // arms.
    auto slanted = [](const PrintedSystem& s) {
        std::vector<const Drawn*> out;
        for (const Drawn* d : s.surface.of(Drawn::Kind::Polyline))
            if (d->points.size() == 2 && d->points[0].y != d->points[1].y) out.push_back(d);
        return out;
    };
    for (const Drawn* d : paths(first))
        for (const PathStep& p : d->path) EXPECT_LE(std::max(p.to.x, p.control.x), first.end + 1e-6);
    for (const Drawn* d : slanted(first))
        for (const Point& p : d->points) EXPECT_LE(p.x, first.end + 1e-6);
    EXPECT_EQ(slanted(first).size(), 2u);
    EXPECT_EQ(paths(first).size(), 4u);  // the brace's two halves, the tie's first half and the slur's
    EXPECT_EQ(paths(second).size(), 4u);
    // The second system starts with the tie's and the slur's second halves,
    // and the hairpin's: all begin in the lead-in before the first note.
    const double firstHead = second.placed->x(static_cast<double>(breakTick));
    int incoming = 0;
    for (const Drawn* d : paths(second)) {
        double from = d->path.front().to.x;
        // The left limit keeps out the brace, which stands further left; what starts between it
        // and the first head came over the break.
        if (from > second.placed->xs.front() - 3 * second.space && from < firstHead) ++incoming;
    }
    EXPECT_EQ(incoming, 2);
    int hairpins = 0;
    for (const Drawn* d : slanted(second))
        if (std::min(d->points[0].x, d->points[1].x) < firstHead) ++hairpins;
    EXPECT_EQ(hairpins, 2);
}

TEST(PrintedScore, EngravedSystemsHaveABraceAndShowTheMetreOnceAndBarNumbersAsSet) {
    std::vector<Played> notes;
    for (Tick t = 0; t < 40 * 3840; t += 480) notes.push_back({t, 480, 60 + static_cast<int>(t / 480 % 8)});
    Notation n = notate(rightHand(notes));
    for (BarNumbering numbers : {BarNumbering::EachSystem, BarNumbering::EveryBar}) {
        PrintSettings settings;
        settings.barNumbers = numbers;
        Printed printed = print(n, settings);
        ASSERT_GT(printed.systems.size(), 3u);
        std::size_t barsSeen = 0;
        for (std::size_t i = 0; i < printed.systems.size(); ++i) {
            const RecordingSurface& s = printed.systems[i].surface;
            std::size_t times = 0, numbersDrawn = 0;
            // Fours in the music font are metre figures, digits in another font bar numbers. The
            // empty string is ruled out first because all_of holds for no characters at all.
            for (const Drawn& d : s.calls) {
                if (d.kind == Drawn::Kind::Text && d.style.font == FontRole::Music && d.text == glyph::timeDigits(4))
                    ++times;
                if (d.kind == Drawn::Kind::Text && d.style.font != FontRole::Music && d.text != "" &&
                    std::all_of(d.text.begin(), d.text.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    ++numbersDrawn;
            }
            EXPECT_EQ(times, i == 0 ? 4u : 0u) << i;  // numerator and denominator on both staves
            EXPECT_EQ(curves(s).size(), 2u) << i;     // the brace
            std::size_t bars = 0;
            for (const Bar& bar : n.bars)
                if (bar.tick >= printed.systems[i].placed->system.from &&
                    bar.end <= printed.systems[i].placed->system.to)
                    ++bars;
            // The first system starts at bar 1, which is not numbered.
            const std::size_t unnumbered = i == 0 ? 1 : 0;
            // One number for the system or one for each bar, less the opening bar: a first system
            // of five bars shows none or four, a later one of five shows one or five.
            EXPECT_EQ(numbersDrawn, (numbers == BarNumbering::EachSystem ? 1u : bars) - unnumbered) << i;
            barsSeen += bars;
        }
        // Each bar lies whole in one system; a bar cut by a break would be missing from the sum.
        EXPECT_EQ(barsSeen, n.bars.size());
    }
}

TEST(PrintedScore, SpacesByDurationAsEngraversDoAndFitsFourBarsOfEighthsALine) {
    std::vector<Played> notes;
    // A folk tune's rhythm: two bars of quarters, then two of eighths, over and over.
    for (Tick bar = 0; bar < 16; ++bar)
        for (Tick t = 0; t < 3840; t += bar % 4 < 2 ? kQ : 480)
            notes.push_back({bar * 3840 + t, bar % 4 < 2 ? kQ : 480, 60 + static_cast<int>(t / 480)});
    Notation n = notate(rightHand(notes));
    SpacingStyle style = spacingStyle(PrintLayout::Engraved);
    // breakSystems works in staff spaces, so the usable width is divided by kPageSpace. planPages
    // is not used here because its systems are already stretched.
    std::vector<System> systems =
        breakSystems(n, columnsFor(n, style), (kPageWidth - 2 * kPageMargin) / kPageSpace, style);
    ASSERT_FALSE(systems.empty());
    // The second quarter of the first bar: its length ends inside the bar, so no barline room is
    // mixed into its width.
    const SpacingColumn& quarter = systems[0].gaps.at(1);  // within the first bar
    EXPECT_EQ(quarter.length, kQ);
    // Before the line is justified, which widens it further.
    EXPECT_GE(quarter.fixed + quarter.flex, 2.6);
    EXPECT_LE(quarter.fixed + quarter.flex, 4.0);
    EXPECT_LE(systems.size(), 4u);
    // The staff view's geometry takes far more.
    PagePlan screen = planPages(n, {}, kScreen);
    EXPECT_GT(screen.systems.size(), systems.size() + 1);
    // Full systems are justified to the line.
    PagePlan engraved = planPages(n, {});
    // i + 1 < size leaves out the last system, which need not be full, and does not wrap round
    // when there are none, as size - 1 would.
    for (std::size_t i = 0; i + 1 < engraved.systems.size(); ++i)
        EXPECT_NEAR(engraved.systems[i].xs.back(), kPageWidth - kPageMargin, 1e-6) << i;
}

TEST(PrintedScore, FingersStandOverTheRightHandAndUnderTheLeftStackedLikeTheirNotes) {
    std::vector<NotationInput> events{event(1, Hand::R, 0, kQ, {60}), event(2, Hand::R, 0, kQ, {64}),
                                      event(3, Hand::R, 0, kQ, {67}), event(4, Hand::L, 0, kQ, {48})};
    for (int i = 0; i < 4; ++i)
        events[static_cast<std::size_t>(i)].finger = std::vector<int>{1, 3, 5, 4}[static_cast<std::size_t>(i)];
    Notation n = notate(events);
    for (bool fingers : {false, true}) {
        PrintSettings settings;
        settings.fingers = fingers;
        Printed printed = print(n, settings);
        ASSERT_EQ(printed.systems.size(), 1u);
        const RecordingSurface& s = printed.systems[0].surface;
        auto digit = [&](int d) { return s.glyphs(glyph::kFingeringZero + static_cast<char32_t>(d)); };
        // The events carry fingers either way; with the setting off not one of the four digits may
        // be drawn.
        if (!fingers) {
            for (int d : {1, 3, 4, 5}) EXPECT_TRUE(digit(d).empty()) << d;
            continue;
        }
        ASSERT_EQ(digit(1).size(), 1u);
        ASSERT_EQ(digit(3).size(), 1u);
        ASSERT_EQ(digit(5).size(), 1u);
        ASSERT_EQ(digit(4).size(), 1u);
        const PlacedSystem& placed = *printed.systems[0].placed;
        // Rebuilds where the staves stand from the plan: the system's top plus its extent above,
        // turned from spaces into page units. y grows downwards, so "over" means a smaller y, and
        // a staff's top line lies four spaces above its bottom line.
        SystemPlacement place{printedRect(placed).y + placed.extents.above * printed.plan.space, placed.extents.gap,
                              placed.extents.dynamics};
        double rightTop = bottomLineY(place, printed.plan.space, Hand::R) - 4 * printed.plan.space;
        double leftBottom = bottomLineY(place, printed.plan.space, Hand::L);
        // The top note's finger on top, every digit above the staff and clear of the up stem.
        EXPECT_LT(digit(5)[0].y, digit(3)[0].y);
        EXPECT_LT(digit(3)[0].y, digit(1)[0].y);
        EXPECT_LT(digit(1)[0].y, rightTop);
        EXPECT_GT(digit(4)[0].y, leftBottom);
    }
}

TEST(PrintedScore, ButtonRowsAreCircledBeyondTheFingersOnButtonAccordionsOnly) {
    // Goes the whole way from a project through arrange to the notation, because rows depend on
    // the instrument and not on the notes alone: four rising quarters for the right hand and one
    // bass note a whole bar long.
    auto piece = [](std::string_view instrument) {
        auto p = std::make_shared<Project>();
        p->instrument = builtInInstrument(instrument);
        p->tempo = std::vector<TempoPoint>{{0, 100}};
        p->timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
        std::vector<Note> notes;
        for (int i = 0; i < 4; ++i) {
            Note n;
            n.id = i + 1;
            n.tick = i * kQ;
            n.dur = kQ;
            n.pitch = 72 + 2 * i;
            n.hand = Hand::R;
            notes.push_back(n);
        }
        Note bass;
        bass.id = 9;
        bass.dur = 4 * kQ;
        bass.pitch = 48;
        bass.hand = Hand::L;
        notes.push_back(bass);
        p->notes = NoteList(std::move(notes));
        return notationForProject(*arrange(p));
    };
    struct Case {
        std::string_view instrument;
        bool rows;
    };
    for (const Case& c : {Case{kButtonAccordionB, true}, Case{kPianoAccordion, false}}) {
        Notation n = piece(c.instrument);
        PrintSettings settings;
        settings.fingers = true;
        // Asked for on both instruments, so on the piano accordion it is the notation's lack of
        // rows, and not the setting, that keeps the rings away.
        settings.buttonRows = true;
        Printed printed = print(n, settings);
        ASSERT_EQ(printed.systems.size(), 1u);
        const RecordingSurface& s = printed.systems[0].surface;
        std::vector<const Drawn*> circles;  // of the rows' size: register marks are circles too
        for (const Drawn* d : s.of(Drawn::Kind::Circle))
            if (std::abs(d->radius - 0.55 * printed.plan.space) < 1e-6) circles.push_back(d);
        int rowsWritten = 0;
        std::vector<const NotationEvent*> right;  // in time order, as the rings are drawn
        for (const NotationEvent& event : n.events) {
            rowsWritten += event.row.has_value();
            if (event.hand == Hand::L) {
                EXPECT_FALSE(event.row) << "the Stradella side keeps its letters";
            } else {
                right.push_back(&event);
            }
        }
        if (!c.rows) {
            EXPECT_EQ(rowsWritten, 0) << c.instrument;
            EXPECT_TRUE(circles.empty()) << c.instrument;
            continue;
        }
        EXPECT_EQ(rowsWritten, 4);
        ASSERT_EQ(circles.size(), 4u);
        ASSERT_EQ(right.size(), 4u);
        // Each ring over its note's finger, with the row's number inside.
        for (std::size_t i = 0; i < 4; ++i) {
            const NotationEvent& event = *right[i];
            double ring = circles[i]->points.front().y;
            EXPECT_GE(ring - circles[i]->radius, printedRect(*printed.systems[0].placed).y)
                << "the system's room above holds its fingers and rings";
            // A finger counts when a digit of any value lies within half a space sideways and has
            // a greater y, which is lower on the page.
            bool fingerBelow = false;
            for (int d = 0; d <= 9; ++d)
                for (const Point& at : s.glyphs(glyph::kFingeringZero + static_cast<char32_t>(d)))
                    if (std::abs(at.x - circles[i]->points.front().x) < 0.5 * printed.plan.space && at.y > ring)
                        fingerBelow = true;
            EXPECT_TRUE(fingerBelow) << i;
            bool numbered = false;
            for (const Drawn* text : s.of(Drawn::Kind::Text))
                numbered = numbered || (text->text == std::to_string(*event.row) &&
                                        std::abs(text->points.front().y - ring) < printed.plan.space);
            EXPECT_TRUE(numbered) << i;
        }
    }
}

}  // namespace
}  // namespace plivora
