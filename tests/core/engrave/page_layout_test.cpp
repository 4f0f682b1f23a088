// Spacing columns, greedy systems and pages of the printed score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/notation/notation_fixture.h"
#include "engrave/page_layout.h"
#include "engrave/skyline.h"

namespace plivora {
namespace {

using namespace plivora::testing;

// Returns a reference into columns, so the vector has to outlive it. A missing tick throws, which
// fails the test with the tick named, where falling off the end would be undefined.
const SpacingColumn& columnAt(const std::vector<SpacingColumn>& columns, Tick tick) {
    for (const SpacingColumn& c : columns)
        if (c.tick == tick) return c;
    throw std::runtime_error("no column at " + std::to_string(tick));
}

TEST(PageLayout, GivesTheColumnBeforeASymbolItsRoom) {
    struct Case {
        const char* name;
        Notation notation;
        // The room a symbol in front of bar 2 needs is charged to the column before it, the one at
        // tick 0. A plain barline takes 1.5 + 2.4 = 3.9; the accidentals bring it to 7.2, the
        // cancelled signature to 8.05 and the roll to 5.0.
        double fixedBeforeBar2;
    };
    NotationInput chord = event(2, Hand::R, 3840, 4 * kQ, {61, 66, 68});  // C# F# G#, each printed
    std::vector<Case> cases = {
        {"plain barline", notate(rightHand({{0, 4 * kQ, 60}, {3840, 4 * kQ, 60}})), 1.5 + 2.4},
        {"three accidentals", notate({event(1, Hand::R, 0, 4 * kQ, {60}), chord}), 1.5 + 2.4 + 3.3},
        {"three sharps to none",
         notate(rightHand({{0, 4 * kQ, 60}, {3840, 4 * kQ, 60}}), {{0, 4, 4}}, {{0, 3}, {3840, 0}}), 1.5 + 2.4 + 4.15},
        {"a rolled chord",
         notate(rightHand({{0, 4 * kQ, 60},
                           {3840, 4 * kQ, 60},
                           {3900, 4 * kQ - 60, 64},
                           {3960, 4 * kQ - 120, 67},
                           {4020, 4 * kQ - 180, 72}})),
         1.5 + 2.4 + 1.1},
    };
    for (const Case& c : cases) {
        auto columns = columnsFor(c.notation);
        // Two columns also for the rolled chord, whose four notes start 60 ticks apart: they are
        // spaced as one column at 3840 and not as four.
        ASSERT_EQ(columns.size(), 2u) << c.name;
        EXPECT_NEAR(columnAt(columns, 0).fixed, c.fixedBeforeBar2, 1e-9) << c.name;
        EXPECT_NEAR(columnAt(columns, 0).flex, 2.2 * std::log2(17), 1e-9) << c.name;  // a whole bar of 4/4
    }
}

TEST(PageLayout, StretchesTheLastSystemOfAShortPieceAtMostOneAndAHalfTimes) {
    // One quarter note makes a single system, which is therefore also the last: its stretch stops
    // at 1.6 instead of filling the line, and it ends left of the page's middle.
    Notation n = notate(rightHand({{0, kQ, 60}}));
    PagePlan plan = planPages(n, {});
    ASSERT_EQ(plan.systems.size(), 1u);
    EXPECT_DOUBLE_EQ(plan.systems[0].stretch, 1.6);
    EXPECT_LT(plan.systems[0].xs.back(), kPageWidth / 2);
    EXPECT_EQ(plan.pages, 1);
}

TEST(PageLayout, PutsABarWiderThanTheLineOnASystemOfItsOwnCompressedToIt) {
    // A whole note on either side of an 8/4 bar of 64 thirty-seconds (7680 / 120). The middle bar
    // cannot share a line, so three systems come out and the second is squeezed, with a stretch
    // below 1, to end at the right margin.
    std::vector<Played> notes{{0, 4 * kQ, 60}};
    for (Tick t = 3840; t < 3840 + 8 * kQ; t += 120) notes.push_back({t, 120, 61 + static_cast<int>(t / 120 % 2)});
    notes.push_back({3840 + 8 * kQ, 4 * kQ, 60});
    Notation n = notate(rightHand(notes), {{0, 4, 4}, {3840, 8, 4}, {3840 + 8 * kQ, 4, 4}});
    for (PrintLayout layout : {PrintLayout::Engraved, PrintLayout::Screen}) {
        PagePlan plan = planPages(n, {}, {layout});
        ASSERT_EQ(plan.systems.size(), 3u);
        const PlacedSystem& wide = plan.systems[1];
        EXPECT_EQ(wide.system.from, 3840);
        EXPECT_LT(wide.stretch, 1);
        EXPECT_NEAR(wide.xs.back(), kPageWidth - kPageMargin, 1e-6);
    }
}

TEST(PageLayout, FillsPagesTopDownAndStartsANewPageWhenASystemDoesNotFit) {
    std::vector<Played> notes;
    for (Tick t = 0; t < 400 * 3840; t += kQ) notes.push_back({t, kQ, 60 + static_cast<int>(t / kQ % 12)});
    Notation n = notate(rightHand(notes));
    PagePlan plan = planPages(n, {});
    EXPECT_GT(plan.pages, 3);
    for (std::size_t i = 0; i < plan.systems.size(); ++i) {
        const PlacedSystem& s = plan.systems[i];
        EXPECT_LE(s.top + s.height, kPageHeight - kPageMargin) << i;
        if (i > 0 && plan.systems[i - 1].page == s.page) {
            EXPECT_GT(s.top, plan.systems[i - 1].top + plan.systems[i - 1].height);
        }
        // A new page's first system stands exactly at the margin; only the first page starts
        // lower, to leave room for its title.
        if (i > 0 && plan.systems[i - 1].page != s.page) {
            EXPECT_EQ(s.top, kPageMargin);
        }
        // Each system takes up at the tick where the last one ended, so no bar is dropped or
        // printed twice between systems.
        EXPECT_EQ(s.system.from, i == 0 ? 0 : plan.systems[i - 1].system.to);
    }
    EXPECT_GE(plan.systems.front().top, kPageMargin + 260);  // below the title block
    EXPECT_EQ(plan.systems.back().system.to, n.bars.back().end);
}

// Both hands in eighths over `bars` bars, wandering through `range` semitones
// around their middles, with slurs, dynamics and chord letters along the way.
Notation wanderingHands(int bars, int range) {
    std::vector<NotationInput> events;
    NotationExtras extras;
    int id = 1;
    for (Tick t = 0; t < bars * 3840; t += kQ / 2) {
        const int k = static_cast<int>(t / (kQ / 2));
        // 7 and 13 share no factor, so thirteen steps visit each value from -6 to 6 once, in
        // leaps: -6, 1, -5, 2 and so on. With range 34 the outermost offset is 6 * 34 / 12 = 17,
        // so the right hand spans 55 to 89 and the left, moving the opposite way, 31 to 65.
        const int wave = (k * 7 % 13) - 6;  // -6..6
        events.push_back(event(id++, Hand::R, t, kQ / 2, {72 + wave * range / 12}));
        events.push_back(event(id++, Hand::L, t, kQ / 2, {48 - wave * range / 12}));
        // Once a bar. id has already passed both new events, so id - 2 is the right hand's note
        // here and id + 4 its note three eighths on: at k = 8 the slur runs from 17 to 23. The
        // dynamics alternate bar by bar.
        if (k % 8 == 0) {
            extras.slurs.push_back({id - 2, id + 4 < 2 * bars * 16 ? id + 4 : id - 2});
            extras.dynamics.push_back({t, k % 16 == 0 ? "mf" : "p", std::nullopt});
            extras.labels.push_back({t, Hand::L, "Cm7"});
        }
    }
    return notate(std::move(events), {{0, 4, 4}}, {{0, 0}}, std::move(extras));
}

// An item's box, its texts a head's size round their anchors.
ScoreRect boxOf(const EngravedItem& item, double sp) {
    // Starts inside out, so the first point added sets all four sides.
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    auto add = [&](Point p, double r) {
        x0 = std::min(x0, p.x - r);
        y0 = std::min(y0, p.y - r);
        x1 = std::max(x1, p.x + r);
        y1 = std::max(y1, p.y + r);
    };
    switch (item.kind) {
        case EngravedItem::Kind::Rect:
            return item.rect;
        case EngravedItem::Kind::Polyline:
            for (Point p : item.points) add(p, 0);
            break;
        case EngravedItem::Kind::Circle:
        case EngravedItem::Kind::Disc:
            add(item.points.front(), item.radius);
            break;
        case EngravedItem::Kind::Path:
            for (const PathStep& step : item.path)
                if (step.kind != PathStep::Kind::Close) add(step.to, 0);
            break;
        case EngravedItem::Kind::Text:
            add(item.points.front(), 0.45 * sp);
            break;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The comparisons are strict: boxes that only share an edge do not overlap, while a line of zero
// height does when it runs strictly inside a box. At y 5 against 0 to 10, 5 < 10 and 0 < 5 both
// hold.
bool overlap(const ScoreRect& a, const ScoreRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(PageLayout, PlacesSystemsOfAPageClearOfEachOtherByTheirOutlines) {
    for (int range : {6, 20, 34}) {
        const Notation n = wanderingHands(40, range);
        const PrintSettings settings;
        const PagePlan plan = planPages(n, {}, settings);
        ASSERT_GT(plan.systems.size(), 3u);
        std::vector<std::vector<ScoreRect>> boxes;
        for (const PlacedSystem& placed : plan.systems) {
            // Engraved again with the plan's own rectangle and options, so the boxes are those of
            // the marks as printed. One list is added per system, which keeps boxes and
            // plan.systems on the same index.
            RenderOptions options = printedSystemOptions(plan, placed, settings);
            EngravedSystem engraved = engraveSystem(n, printedRect(placed), options.engraving(true));
            boxes.emplace_back();
            for (const EngravedItem& item : engraved.items) boxes.back().push_back(boxOf(item, plan.space));
            EXPECT_LE(placed.top + placed.height, kPageHeight - kPageMargin + 1e-6) << range;
        }
        for (std::size_t i = 1; i < plan.systems.size(); ++i) {
            // Heights start over on a new page, so systems on different pages cannot be compared.
            if (plan.systems[i].page != plan.systems[i - 1].page) continue;
            for (const ScoreRect& upper : boxes[i - 1])
                for (const ScoreRect& lower : boxes[i])
                    ASSERT_FALSE(overlap(upper, lower))
                        << "range " << range << ", systems " << i - 1 << " and " << i << " at x " << lower.x << ", y "
                        << lower.y << " h " << lower.height << " against y " << upper.y << " h " << upper.height
                        << " x " << upper.x << " w " << upper.width;
        }
    }
}

// Same bars and rhythm in both, only the pitch range differs. Notes that stay near their staff
// make shorter systems, so more of them share a page and the score needs fewer pages.
TEST(PageLayout, GivesAPageOfShortSystemsMoreOfThemThanOneOfTallOnes) {
    const PagePlan narrow = planPages(wanderingHands(60, 6), {});
    const PagePlan wide = planPages(wanderingHands(60, 34), {});
    auto onFirstPage = [](const PagePlan& plan) {
        return std::count_if(plan.systems.begin(), plan.systems.end(),
                             [](const PlacedSystem& s) { return s.page == 0; });
    };
    EXPECT_GT(onFirstPage(narrow), onFirstPage(wide));
    EXPECT_LT(narrow.pages, wide.pages);
}

TEST(PageLayout, LetsTheStavesInterlockWhereTheirNotesReachOutAtDifferentPlaces) {
    // The right hand low in the first bar and the left hand high in the
    // second, or both in the second.
    std::vector<NotationInput> apart, together;
    // Both versions hold the same pitches in each hand; only the right hand's bars change places.
    // id takes 1, 3, 5 and 7 for the right hand, leaving the even numbers to the left.
    for (Tick t = 0; t < 2 * 3840; t += 2 * kQ) {
        const bool first = t < 3840;
        const int id = static_cast<int>(t / kQ) + 1;
        apart.push_back(event(id, Hand::R, t, 2 * kQ, {first ? 50 : 72}));
        apart.push_back(event(id + 1, Hand::L, t, 2 * kQ, {first ? 43 : 67}));
        together.push_back(event(id, Hand::R, t, 2 * kQ, {first ? 72 : 50}));
        together.push_back(event(id + 1, Hand::L, t, 2 * kQ, {first ? 43 : 67}));
    }
    const PagePlan a = planPages(notate(apart), {}), b = planPages(notate(together), {});
    ASSERT_EQ(a.systems.size(), 1u);
    ASSERT_EQ(b.systems.size(), 1u);
    EXPECT_LT(a.systems[0].extents.gap + 2, b.systems[0].extents.gap);
    EXPECT_GE(a.systems[0].extents.gap, kEngravingStyle.minStaffDistance);
}

TEST(PageLayout, SpreadsTheLeftoverRoomOfFullPagesButNotOfTheLast) {
    const Notation n = wanderingHands(120, 20);
    const PagePlan plan = planPages(n, {});
    ASSERT_GT(plan.pages, 2);
    for (int page = 0; page < plan.pages; ++page) {
        std::vector<const PlacedSystem*> on;
        for (const PlacedSystem& s : plan.systems)
            if (s.page == page) on.push_back(&s);
        ASSERT_GT(on.size(), 1u);
        const double bottom = on.back()->top + on.back()->height;
        if (page + 1 < plan.pages) {
            EXPECT_NEAR(bottom, kPageHeight - kPageMargin, 1e-6) << page;
        } else {
            // Unspread: the last system stands where the one above lets it.
            EXPECT_LT(bottom, kPageHeight - kPageMargin - 3 * plan.space) << page;
        }
    }
}

TEST(PageLayout, MapsTicksToXAndBackThroughTheColumns) {
    Notation n = notate(rightHand({{0, kQ, 60}, {kQ, kQ, 62}, {2 * kQ, 2 * kQ, 64}}));
    PagePlan plan = planPages(n, {});
    const PlacedSystem& s = plan.systems.at(0);
    for (std::size_t i = 0; i < s.system.gaps.size(); ++i)
        EXPECT_DOUBLE_EQ(s.x(static_cast<double>(s.system.gaps[i].tick)), s.xs[i]);
    EXPECT_DOUBLE_EQ(s.x(3840), s.xs.back());
    // Before the first column x falls by 0.05 a tick, so 100 ticks are 5 units; the round trip
    // below covers ticks beyond both ends of the system as well.
    EXPECT_DOUBLE_EQ(s.x(-100), s.xs.front() - 5);
    for (double t : {-100.0, 0.0, 480.0, 1500.0, 3840.0, 4000.0}) EXPECT_NEAR(s.tick(s.x(t)), t, 1e-6);
}

TEST(PageLayout, SplitsHeaderTextsIntoPrintedLinesWithoutGluingWords) {
    struct Case {
        const char* text;
        std::size_t most;
        std::vector<std::string> lines;
    };
    // Lines are trimmed and blank ones dropped before counting, and a carriage return alone breaks
    // a line too. What exceeds most is joined to the last line with a space: a, b and c in two
    // lines give "a" and "b c".
    const Case cases[] = {
        {"Copyright 2012\nLicensed", 2, {"Copyright 2012", "Licensed"}},
        {"Copyright 2012\nLicensed", 1, {"Copyright 2012 Licensed"}},
        {" a \r\n\r\n b\rc \n", 2, {"a", "b c"}},
        {"one", 2, {"one"}},
        {" \n ", 2, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(printedLines(c.text, c.most), c.lines) << c.text;
}

TEST(PageLayout, GivesTheCopyrightASecondLineOnlyBelowTheFirstPagesSystems) {
    ScoreHeader header;
    header.copyright = "Copyright 2012 M. S.\nLicensed CC BY";
    int twoLines = 0, oneLine = 0;
    // Higher notes make taller systems and a subtitle starts them lower, so the first page
    // ends at different heights.
    for (bool subtitle : {false, true})
        for (int pitch = 60; pitch <= 108; ++pitch) {
            std::vector<Played> notes;
            // Pitch 60 gets one bar instead of 40, so its only system leaves the foot of the page
            // free for two lines.
            for (Tick t = 0; t < (pitch == 60 ? 1 : 40) * 3840; t += kQ) notes.push_back({t, kQ, pitch});
            header.subtitle = subtitle ? std::optional<std::string>("Subtitle") : std::nullopt;
            PagePlan plan = planPages(notate(rightHand(notes)), header, {PrintLayout::Screen});
            double bottom = 0;
            for (const PlacedSystem& s : plan.systems)
                if (s.page == 0) bottom = std::max(bottom, s.top + s.height);
            if (plan.copyright.size() == 2) {
                ++twoLines;
                EXPECT_EQ(plan.copyright, (std::vector<std::string>{"Copyright 2012 M. S.", "Licensed CC BY"}));
                // The second line pushes the first up by one step, so the systems must end above
                // the first line's top: baseline minus step minus size.
                EXPECT_LE(bottom, kCopyrightBaseline - kCopyrightLineStep - kCopyrightSize) << pitch;
            } else {
                ++oneLine;
                EXPECT_EQ(plan.copyright, (std::vector<std::string>{"Copyright 2012 M. S. Licensed CC BY"}));
            }
        }
    // Both outcomes have to occur, or one branch above was never tested.
    EXPECT_GT(twoLines, 0);
    EXPECT_GT(oneLine, 0);
    EXPECT_TRUE(planPages(notate(rightHand({{0, kQ, 60}})), {}).copyright.empty());
}

}  // namespace
}  // namespace plivora
