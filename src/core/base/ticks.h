#pragma once

#include <cstddef>
#include <cstdint>

namespace plivora {

// Every position and duration is a whole number of ticks.
using Tick = std::int64_t;

inline constexpr int kPpq = 960;
// Notes that the user adds or resizes are at least an eighth of a quarter long.
inline constexpr Tick kMinEditedDuration = kPpq / 8;
// The largest position a file may hold: far beyond any piece, yet safe to add
// and scale without overflow.
inline constexpr Tick kMaxTick = Tick{1} << 53;

// Pitch class, always non-negative.
constexpr int pitchClass(int pitch) { return ((pitch % 12) + 12) % 12; }

// For a list ascending by key: the index of the last element whose key is at
// most `value`, or -1. Every "what is in force at this tick" lookup uses it.
template <class Range, class KeyFn>
std::ptrdiff_t lastAtOrBefore(const Range& items, Tick value, KeyFn key) {
    std::ptrdiff_t lo = 0;
    std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(items.size());  // first index with key > value
    while (lo < hi) {
        std::ptrdiff_t mid = lo + (hi - lo) / 2;
        if (key(items[static_cast<std::size_t>(mid)]) <= value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

// The common case: elements with a `tick` field.
template <class Range>
std::ptrdiff_t lastAtOrBefore(const Range& items, Tick value) {
    return lastAtOrBefore(items, value, [](const auto& item) { return item.tick; });
}

}  // namespace plivora
