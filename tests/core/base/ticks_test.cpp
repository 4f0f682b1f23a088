/*
 * Tests two base pieces: tick and pitch arithmetic, and the copy-on-write holder Shared. The
 * Shared test follows one value from a shared copy, through the write that separates it, to a
 * write in place.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include <vector>

#include "base/shared.h"
#include "base/ticks.h"

namespace plivora {
namespace {

TEST(Ticks, PitchClassIsNeverNegative) {
    EXPECT_EQ(pitchClass(60), 0);
    EXPECT_EQ(pitchClass(-1), 11);
    EXPECT_EQ(pitchClass(-12), 0);
    // The plain C++ remainder of -13 by 12 is -1, so a correction by 12 is needed to reach 11.
    EXPECT_EQ(pitchClass(-13), 11);
    EXPECT_EQ(pitchClass(127), 7);
}

TEST(Ticks, LastAtOrBefore) {
    struct Item {
        Tick tick;
    };
    const std::vector<Item> items{{0}, {480}, {480}, {960}};
    struct Case {
        Tick value;
        std::ptrdiff_t expected;
    };
    // The result is the index of the last item not after the value: 480 occurs twice and gives 2,
    // the later one, while -1 lies before the first item and gives -1.
    const Case cases[] = {{-1, -1}, {0, 0}, {479, 0}, {480, 2}, {959, 2}, {960, 3}, {100000, 3}};
    for (const Case& c : cases) EXPECT_EQ(lastAtOrBefore(items, c.value), c.expected) << c.value;
    EXPECT_EQ(lastAtOrBefore(std::vector<Item>{}, 5), -1);
    const std::vector<int> plain{1, 5, 9};
    EXPECT_EQ(lastAtOrBefore(plain, 6, [](int v) { return Tick{v}; }), 1);
}

TEST(Shared, CopiesShareUntilWritten) {
    Shared<std::vector<int>> a(std::vector<int>{1, 2, 3});
    Shared<std::vector<int>> b = a;
    EXPECT_TRUE(a.sharesWith(b));
    b.mut().push_back(4);
    EXPECT_FALSE(a.sharesWith(b));
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(b.size(), 4u);
    // sole owner: written in place
    const int* before = &b[0];
    // Changing an element never reallocates a vector, so a new address would mean a needless copy.
    b.mut()[0] = 7;
    EXPECT_EQ(&b[0], before);
    // default-constructed values never write into the shared empty value
    Shared<std::vector<int>> e1, e2;
    e1.mut().push_back(1);
    EXPECT_TRUE(e2.empty());
    // Two separate owners with equal contents compare equal.
    EXPECT_EQ(Shared<std::vector<int>>(std::vector<int>{1}), e1);
    // Readers only ever see the value as const, whoever owns it.
    using Held = Shared<std::vector<int>>;
    static_assert(std::is_same_v<decltype(std::declval<const Held&>().begin()), std::vector<int>::const_iterator>);
    static_assert(std::is_same_v<decltype(std::declval<const Held&>()[0]), const int&>);
    static_assert(std::is_same_v<decltype(std::declval<const Held&>().operator->()), const std::vector<int>*>);
}

}  // namespace
}  // namespace plivora
