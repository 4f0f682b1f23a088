#include <gtest/gtest.h>

#include "notation/score_metrics.h"
#include "notation_fixture.h"

namespace plivora {
namespace {

using namespace testing;

void expectExtents(const VerticalExtents& e, double above, double gap, double below, double dynamics) {
    EXPECT_DOUBLE_EQ(e.above, above);
    EXPECT_DOUBLE_EQ(e.gap, gap);
    EXPECT_DOUBLE_EQ(e.below, below);
    EXPECT_DOUBLE_EQ(e.dynamics, dynamics);
}

TEST(ScoreMetrics, ExtentsOfAnEmptyScore) {
    Notation empty = notate({});
    expectExtents(empty.extents, 4, 4, 3, 2.6);
    EXPECT_DOUBLE_EQ(totalHeight(empty.extents), 19);
}

TEST(ScoreMetrics, ExtentsGrowWithWhatIsEngraved) {
    // B3 and A5 (steps 27 and 40): the stem goes up from the chord's middle at 33.5.
    Notation chord = notate({event(1, Hand::R, 0, 960, {59, 81})});
    EXPECT_DOUBLE_EQ(chord.extents.above, 6);
    // A5 alone has its stem down and needs only 2.5 spaces: the minimum stays.
    EXPECT_DOUBLE_EQ(notate({event(1, Hand::R, 0, 960, {81})}).extents.above, 4);
    // Only the range counts.
    EXPECT_DOUBLE_EQ(verticalExtents(chord, {960, 3840}).above, 4);
    EXPECT_DOUBLE_EQ(verticalExtents(chord, {0, 3840}, {5.5, 6, 5}).above, 6);

    NotationExtras marks;
    marks.registers = {{Hand::R, 1920, false, 1, false}, {Hand::L, 0, true, 1, false}};
    marks.bellows = {{0, BellowsDirection::Push}};
    Notation marked = notate({}, {{0, 4, 4}}, {{0, 0}}, marks);
    EXPECT_DOUBLE_EQ(marked.extents.above, 4.6);
    EXPECT_DOUBLE_EQ(marked.extents.below, 4.6);
    EXPECT_DOUBLE_EQ(verticalExtents(marked, {0, 960}, {0, 0, 0}).above, 3.4);  // the bellows mark alone

    // A low right-hand note, a high left-hand note with a label, and a dynamic widen the gap.
    NotationExtras between;
    between.labels = {{0, Hand::L, "M"}};
    between.dynamics = {{3000, "cresc", 4000}};
    Notation middle =
        notate({event(1, Hand::R, 0, 960, {55}), event(2, Hand::L, 0, 960, {60})}, {{0, 4, 4}}, {{0, 0}}, between);
    // Right: G3 (step 25), stem up, reaches down to step 24: 3 spaces below the staff. Left: C4 (step 28),
    // stem down, reaches up to 29: 1.5 spaces above its staff, 3.9 with the label. With the dynamics band
    // the gap is 3 + 2.6 + 3.9 + 1.2; the dynamics stand 1 space above the label's room.
    expectExtents(middle.extents, 4, 10.7, 3, 5.8);
    // A hairpin counts by its end too.
    EXPECT_DOUBLE_EQ(verticalExtents(middle, {3500, 4500}, {4, 0, 3}).gap, 2.6 + 1.2);
    EXPECT_DOUBLE_EQ(verticalExtents(middle, {1000, 2000}, {4, 0, 3}).gap, 1.2);
}

TEST(ScoreMetrics, DynamicsClearHighLeftHandNotes) {
    // A left-hand note above its staff under an "f": the letters need about 2 spaces above their
    // baseline and reach 0.6 below it, so the baseline keeps 1 space clear of the note's top.
    NotationExtras forte;
    forte.dynamics = {{0, "f", std::nullopt}};
    for (int pitch : {60, 64, 69, 74}) {  // C4, E4, A4, D5: stems down, tops at steps 29, 31, 34, 37
        Notation n = notate({event(1, Hand::L, 0, 960, {pitch})}, {{0, 4, 4}}, {{0, 0}}, forte);
        const double reachAboveLeft = (n.segments[1].at(0).heads.back().step + 1 - 26) / 2.0;
        for (const ExtentMinimums& minimums : {ExtentMinimums{}, ExtentMinimums{5.5, 6, 5}}) {
            VerticalExtents e = verticalExtents(n, {0, 3840}, minimums);
            EXPECT_GE(e.gap - reachAboveLeft - e.dynamics, 1.0 - 1e-9) << pitch << ", minimum gap " << minimums.gap;
            EXPECT_GE(e.dynamics, 2.0) << pitch;
        }
    }
}

TEST(ScoreMetrics, StaffSpaceAndPlacement) {
    EXPECT_DOUBLE_EQ(staffSpaceFor(180), 180.0 / 19);
    EXPECT_DOUBLE_EQ(staffSpaceFor(5000), 12);
    Notation chord = notate({event(1, Hand::R, 0, 960, {59, 81})});
    EXPECT_DOUBLE_EQ(staffSpaceFor(210, 12, &chord), 10);  // 6 + 8 + 4 + 3 spaces

    SystemPlacement system = systemTop({0, 100, 400, 290}, 10);
    EXPECT_DOUBLE_EQ(system.top, 100 + (290 - 190) / 2.0 + 40);
    EXPECT_DOUBLE_EQ(system.gap, 4);
    EXPECT_DOUBLE_EQ(system.dynamics, 2.6);
    EXPECT_DOUBLE_EQ(bottomLineY(system, 10, Hand::R), system.top + 40);
    EXPECT_DOUBLE_EQ(bottomLineY(system, 10, Hand::L), system.top + 120);
    EXPECT_DOUBLE_EQ(stepY(system, 10, Hand::R, 38), system.top);
    EXPECT_DOUBLE_EQ(stepY(system, 10, Hand::L, 17), system.top + 125);
}

TEST(ScoreMetrics, StaffHit) {
    Notation empty = notate({});
    const ScoreRect rect{0, 0, 400, 190};  // space 10, right top line at 40
    struct Case {
        double y;
        StaffHit hit;
    };
    const Case cases[] = {
        {80, {Hand::R, 30}},                          // the right staff's bottom line
        {40, {Hand::R, 38}},                          // its top line
        {83, {Hand::R, 29}},                          // rounded to the nearest step
        {99.9, {Hand::R, 26}}, {100, {Hand::L, 30}},  // exactly halfway between the staves: the left hand
        {160, {Hand::L, 18}},  {185, {Hand::L, 13}},
    };
    for (const Case& c : cases) EXPECT_EQ(staffHit(rect, c.y, empty), c.hit) << c.y;
}

TEST(ScoreMetrics, HeaderAndGutter) {
    Notation plain = notate({});
    EXPECT_DOUBLE_EQ(headerWidth(plain, 1), 6);
    Notation flats = notate({}, {{0, 4, 4}}, {{0, 0}, {3840, -4}, {7680, 1}});
    EXPECT_DOUBLE_EQ(headerWidth(flats, 1), 6 + 4.2);
    EXPECT_DOUBLE_EQ(headerWidth(flats, 10), 102);
    // 190 pixels give a space of 10: the header, then the 2.2-space lead-in.
    EXPECT_DOUBLE_EQ(gutterWidth(plain, 190), 60 + 22);
}

TEST(ScoreMetrics, SignatureChanges) {
    struct Case {
        int from, to;
        int den;  // of the second bar
        std::optional<SignatureChange> change;
    };
    const Case cases[] = {
        {2, 0, 4, SignatureChange{2, 0, 0, 2, 2, false, 2 * 1.05 + 1}},
        {3, 1, 4, SignatureChange{3, 1, 1, 2, 3, false, 3 * 1.05 + 1}},
        {2, -3, 4, SignatureChange{2, -3, 0, 2, 5, false, 5 * 1.05 + 1}},
        {0, 2, 4, SignatureChange{0, 2, 0, 0, 2, false, 2 * 1.05 + 1}},
        {-1, -1, 8, SignatureChange{-1, -1, 1, 0, 0, true, 3}},
        {-1, -1, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        Notation n;
        n.bars = {{0, 3840, 4, 4}, {3840, 7680, 4, c.den}};
        n.keys = {{0, c.from}, {3840, c.to}};
        n.fifths = c.from;
        EXPECT_EQ(signatureChangeAt(n, 1), c.change) << c.from << " to " << c.to;
        EXPECT_EQ(signatureChangeAt(n, 0), std::nullopt);
        EXPECT_EQ(signatureChangeAt(n, 2), std::nullopt);
    }
}

}  // namespace
}  // namespace plivora
