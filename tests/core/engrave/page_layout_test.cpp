// Spacing columns, greedy systems and pages of the printed score.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/notation/notation_fixture.h"
#include "engrave/page_layout.h"

namespace plivora {
namespace {

using namespace plivora::testing;

const SpacingColumn& columnAt(const std::vector<SpacingColumn>& columns, Tick tick) {
    for (const SpacingColumn& c : columns)
        if (c.tick == tick) return c;
    throw std::runtime_error("no column at " + std::to_string(tick));
}

TEST(PageLayout, GivesTheColumnBeforeASymbolItsRoom) {
    struct Case {
        const char* name;
        Notation notation;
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
        ASSERT_EQ(columns.size(), 2u) << c.name;
        EXPECT_NEAR(columnAt(columns, 0).fixed, c.fixedBeforeBar2, 1e-9) << c.name;
        EXPECT_NEAR(columnAt(columns, 0).flex, 2.2 * std::log2(17), 1e-9) << c.name;  // a whole bar of 4/4
    }
}

TEST(PageLayout, StretchesTheLastSystemOfAShortPieceAtMostOneAndAHalfTimes) {
    Notation n = notate(rightHand({{0, kQ, 60}}));
    PagePlan plan = planPages(n, {});
    ASSERT_EQ(plan.systems.size(), 1u);
    EXPECT_DOUBLE_EQ(plan.systems[0].stretch, 1.6);
    EXPECT_LT(plan.systems[0].xs.back(), kPageWidth / 2);
    EXPECT_EQ(plan.pages, 1);
}

TEST(PageLayout, PutsABarWiderThanTheLineOnASystemOfItsOwnCompressedToIt) {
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
        if (i > 0 && plan.systems[i - 1].page != s.page) {
            EXPECT_EQ(s.top, kPageMargin);
        }
        EXPECT_EQ(s.system.from, i == 0 ? 0 : plan.systems[i - 1].system.to);
    }
    EXPECT_GE(plan.systems.front().top, kPageMargin + 260);  // below the title block
    EXPECT_EQ(plan.systems.back().system.to, n.bars.back().end);
}

TEST(PageLayout, MapsTicksToXAndBackThroughTheColumns) {
    Notation n = notate(rightHand({{0, kQ, 60}, {kQ, kQ, 62}, {2 * kQ, 2 * kQ, 64}}));
    PagePlan plan = planPages(n, {});
    const PlacedSystem& s = plan.systems.at(0);
    for (std::size_t i = 0; i < s.system.gaps.size(); ++i)
        EXPECT_DOUBLE_EQ(s.x(static_cast<double>(s.system.gaps[i].tick)), s.xs[i]);
    EXPECT_DOUBLE_EQ(s.x(3840), s.xs.back());
    EXPECT_DOUBLE_EQ(s.x(-100), s.xs.front() - 5);
    for (double t : {-100.0, 0.0, 480.0, 1500.0, 3840.0, 4000.0}) EXPECT_NEAR(s.tick(s.x(t)), t, 1e-6);
}

TEST(PageLayout, SplitsHeaderTextsIntoPrintedLinesWithoutGluingWords) {
    struct Case {
        const char* text;
        std::size_t most;
        std::vector<std::string> lines;
    };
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
            for (Tick t = 0; t < (pitch == 60 ? 1 : 40) * 3840; t += kQ) notes.push_back({t, kQ, pitch});
            header.subtitle = subtitle ? std::optional<std::string>("Subtitle") : std::nullopt;
            PagePlan plan = planPages(notate(rightHand(notes)), header, {PrintLayout::Screen});
            double bottom = 0;
            for (const PlacedSystem& s : plan.systems)
                if (s.page == 0) bottom = std::max(bottom, s.top + s.height);
            if (plan.copyright.size() == 2) {
                ++twoLines;
                EXPECT_EQ(plan.copyright, (std::vector<std::string>{"Copyright 2012 M. S.", "Licensed CC BY"}));
                EXPECT_LE(bottom, kCopyrightBaseline - kCopyrightLineStep - kCopyrightSize) << pitch;
            } else {
                ++oneLine;
                EXPECT_EQ(plan.copyright, (std::vector<std::string>{"Copyright 2012 M. S. Licensed CC BY"}));
            }
        }
    EXPECT_GT(twoLines, 0);
    EXPECT_GT(oneLine, 0);
    EXPECT_TRUE(planPages(notate(rightHand({{0, kQ, 60}})), {}).copyright.empty());
}

}  // namespace
}  // namespace plivora
