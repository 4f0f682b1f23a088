#pragma once

#include <array>
#include <vector>

#include "base/ticks.h"

namespace plivora {

// A written note value: its length and the value and dots it is written with,
// in quarter notes.
struct NoteValue {
    double quarters = 1;
    double value = 1;
    int dots = 0;
};

// The values a segment may take, in the order they are tried: no double
// dots, no dotted whole, nothing below a thirty-second.
inline constexpr std::array<NoteValue, 10> kValueTable = {{{4, 4, 0},
                                                           {3, 2, 1},
                                                           {2, 2, 0},
                                                           {1.5, 1, 1},
                                                           {1, 1, 0},
                                                           {0.75, 0.5, 1},
                                                           {0.5, 0.5, 0},
                                                           {0.375, 0.25, 1},
                                                           {0.25, 0.25, 0},
                                                           {0.125, 0.125, 0}}};

// One piece of a split span.
struct ValuePiece {
    Tick tick = 0;
    Tick len = 1;
    double value = 1;
    int dots = 0;
    // A tuplet's ratio, `actual` notes in the time of `normal`; 1:1 for a
    // plain value. A tuplet's value is its written one (a triplet eighth: 0.5).
    int actual = 1;
    int normal = 1;
    bool tuplet() const { return actual != normal; }
    friend bool operator==(const ValuePiece&, const ValuePiece&) = default;
};

// The quantisation grid, a thirty-second (at least one tick).
constexpr Tick gridOf(int ppq) { return ppq >= 8 ? ppq / 8 : 1; }

// The nearest multiple of `step`, halves upwards.
constexpr Tick roundToMultiple(Tick value, Tick step) {
    Tick twice = 2 * value + step;
    Tick q = twice >= 0 ? twice / (2 * step) : -((-twice + 2 * step - 1) / (2 * step));
    return q * step;
}

// Splits [start, end) inside the bar [barStart, barEnd) into written values,
// greedily from the start: the first value of the table that fits (within a
// sixty-fourth) and sits on a position the value may start at. Rests take no
// dots. A remainder below a sixty-fourth is dropped. Appends to `out`.
void splitIntoValues(Tick start, Tick end, Tick barStart, Tick barEnd, bool rest, int ppq,
                     std::vector<ValuePiece>& out);

// Splits [start, end) inside the tuplet [spanStart, spanStart + spanLen) of
// `actual` notes in the time of `normal` into its written values: the time is
// scaled by actual / normal, and each piece takes the longest value of the
// table that fits and starts on a multiple of half its undotted value. Rests
// take no dots. The pieces keep the ticks as played; the last ends at `end`.
void splitTupletValues(Tick start, Tick end, Tick spanStart, int actual, int normal, bool rest, int ppq,
                       std::vector<ValuePiece>& out);

}  // namespace plivora
