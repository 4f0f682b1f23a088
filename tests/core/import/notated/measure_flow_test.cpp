/*
 * Tests the steps that turn a score's measures into a playable sequence. playOrder unrolls
 * repeats, numbered endings and jumps into measure indices, addEndings collects the pass numbers
 * of a measure, fitTimeSignature picks a metre for a measure's real length, and collapseKeys drops
 * key signatures that change nothing. The small builders at the top combine flags so that a whole
 * piece fits on one row of a table.
 */
#include <gtest/gtest.h>

#include "import/notated/measure_flow.h"

namespace plivora {
namespace {

// Flags of a measure, written compactly for the tables below.
MeasureFlow m() { return {}; }
MeasureFlow start() {
    MeasureFlow f;
    f.repeatStart = true;
    return f;
}
// The count is the total number of times the section is played, not the extra ones: {start(),
// end(3)} gives 0, 1 three times.
MeasureFlow end(int times = 2) {
    MeasureFlow f;
    f.repeatEnd = times;
    return f;
}
// A repeat of 0 means the measure has no repeat sign at its end, as a last ending usually has.
MeasureFlow ending(std::vector<int> numbers, int repeat = 0) {
    MeasureFlow f;
    f.endings = std::move(numbers);
    f.repeatEnd = repeat;
    return f;
}
// Takes the measure by value and returns it, so calls nest to set several flags on one measure.
MeasureFlow with(MeasureFlow f, bool MeasureFlow::*flag) {
    f.*flag = true;
    return f;
}

// A jump changes what the other flags mean. In the dal segno al fine row the first pass plays 0,
// 1, 2, 1, 3, 4, 5; after the jump to 1, measure 2 is skipped as a first ending, 3 is played at
// once and its fine stops the piece.
TEST(PlayOrder, RepeatsVoltasAndJumps) {
    struct Case {
        const char* name;
        std::vector<MeasureFlow> measures;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"no flags", {m(), m(), m()}, {0, 1, 2}},
        {"repeat end without a start goes back to the beginning", {m(), m(), m(), end()}, {0, 1, 2, 3, 0, 1, 2, 3}},
        {"repeat start and end", {start(), m(), m(), end()}, {0, 1, 2, 3, 0, 1, 2, 3}},
        {"section from its start", {m(), start(), end(), m()}, {0, 1, 2, 1, 2, 3}},
        {"played three times", {start(), end(3)}, {0, 1, 0, 1, 0, 1}},
        {"two voltas", {m(), m(), ending({1}, 2), ending({2})}, {0, 1, 2, 0, 1, 3}},
        {"successive repeats", {m(), end(), m(), end()}, {0, 1, 0, 1, 2, 3, 2, 3}},
        {"three voltas, the second repeat played three times",
         {m(), ending({1}, 2), ending({2}, 3), ending({3})},
         {0, 1, 0, 2, 0, 3}},
        {"a second section with voltas and no forward repeat is repeated too",
         {m(), ending({1}, 2), ending({2}), m(), ending({1}, 2), ending({2}), m()},
         {0, 1, 0, 2, 3, 4, 3, 5, 6}},
        {"volta with two passes", {m(), ending({1, 2}, 3), ending({3})}, {0, 1, 0, 1, 0, 2}},
        {"da capo", {m(), with(m(), &MeasureFlow::daCapo), m()}, {0, 1, 0, 1, 2}},
        {"dal segno al fine, repeats and first endings ignored after the jump",
         {m(), with(start(), &MeasureFlow::segno), ending({1}, 2), with(ending({2}), &MeasureFlow::fine), m(),
          with(m(), &MeasureFlow::dalSegno)},
         {0, 1, 2, 1, 3, 4, 5, 1, 3}},
        {"dal segno al coda",
         {m(), with(m(), &MeasureFlow::segno), with(m(), &MeasureFlow::toCoda), m(), with(m(), &MeasureFlow::dalSegno),
          with(m(), &MeasureFlow::coda)},
         {0, 1, 2, 3, 4, 1, 2, 5}},
        {"a dal segno without a segno does nothing", {m(), with(m(), &MeasureFlow::dalSegno), m()}, {0, 1, 2}},
        {"to coda before a jump does nothing",
         {with(m(), &MeasureFlow::toCoda), m(), with(m(), &MeasureFlow::coda)},
         {0, 1, 2}},
        {"fine before a jump does nothing", {with(m(), &MeasureFlow::fine), m()}, {0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(playOrder(c.measures), c.order) << c.name;
}

TEST(PlayOrder, EveryLoopEnds) {
    // A repeat count in the thousands is cut at the step limit.
    std::vector<std::size_t> order = playOrder({start(), m(), end(100000)});
    // The three measures would give 300000 steps. The order is cut to exactly the limit and no
    // error is thrown.
    EXPECT_EQ(order.size(), static_cast<std::size_t>(kMaxPlayOrderSteps));

    // Skipped measures count as steps: a volta no pass reaches.
    std::vector<MeasureFlow> skipped(20000, ending({7}));
    // Nothing is ever added to the order here, so a limit on its length alone would not bound the
    // work.
    EXPECT_TRUE(playOrder(skipped).empty());

    // A D.C. on a measure that jumps again after the jump is not taken twice.
    EXPECT_EQ(playOrder({m(), with(with(m(), &MeasureFlow::daCapo), &MeasureFlow::dalSegno)}),
              (std::vector<std::size_t>{0, 1, 0, 1}));
    EXPECT_TRUE(playOrder({}).empty());
}

// Pass numbers stay in the order they first arrive, and repeats are dropped both within one call
// and across calls.
TEST(AddEndings, EachPassOnceAndBounded) {
    MeasureFlow f;
    addEndings(f, {1, 2, 1});
    addEndings(f, {2, 3});
    EXPECT_EQ(f.endings, (std::vector<int>{1, 2, 3}));
    std::vector<int> many(1000);
    for (int i = 0; i < 1000; ++i) many[static_cast<std::size_t>(i)] = i;
    addEndings(f, many);
    // Of the 1000 numbers only 1, 2 and 3 are there already, so it is the cap that stops the list.
    EXPECT_EQ(f.endings.size(), kMaxEndingsPerMeasure);
}

TEST(FitTimeSignature, FromTheMeasureLength) {
    struct Case {
        Metre written;
        Tick length;
        Metre fitted;
    };
    // A quarter is 960 ticks. The written beat is kept when the length is a whole number of them,
    // otherwise a shorter one is tried: 4080 ticks are 4.25 quarters or 8.5 eighths but 17
    // sixteenths, hence 17/16. When nothing fits, the written metre comes back.
    const Case cases[] = {
        {{4, 4}, 3840, {4, 4}},         {{4, 4}, 960, {1, 4}},  // a pick-up of one quarter
        {{4, 4}, 2400, {5, 8}},                                 // two and a half quarters
        {{3, 4}, 2880, {3, 4}},         {{6, 8}, 1440, {3, 8}},
        {{4, 4}, 3840 + 240, {17, 16}}, {{4, 4}, 100, {4, 4}},  // nothing fits
        {{4, 4}, 960 * 300, {4, 4}},                            // too many beats to write
        {{3, 2}, 3840, {2, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitTimeSignature(c.written, c.length), c.fitted)
            << c.written.num << "/" << c.written.den << " " << c.length;
}

TEST(CollapseKeys, OnlyChanges) {
    EXPECT_EQ(collapseKeys({{0, 0}, {3840, 0}, {7680, 2}, {11520, 2}, {15360, -1}}),
              (std::vector<KeySignature>{{0, 0}, {7680, 2}, {15360, -1}}));
    // The first key is moved to tick 0, so the music before 960 has a key as well.
    EXPECT_EQ(collapseKeys({{960, 3}, {4800, 3}}), (std::vector<KeySignature>{{0, 3}}));
    EXPECT_TRUE(collapseKeys({}).empty());
}

}  // namespace
}  // namespace plivora
