#pragma once

#include <array>

#include "instrument/keyboard.h"
#include "project/fingering_preferences.h"

namespace plivora {

// The costs that model the hand, for one keyboard and the user's preferences.
struct FingeringWeights {
    double thumb = 2.5;
    std::array<double, 5> weak{0, 0, 0, 0.15, 0.4};  // by finger 1..5
    double move = 1;
    double repeat = 3;
    double repeatLegato = 8;
    double written = 6;
    double crossing = 5;
    double stretch = 2;
    double home = 0;
    double thumbOnBlack = 0;
    double thumbOnRareRow = 0;
    double crossingWithoutThumb = 0;
    double span = 1;  // y covered by one finger step; its sign is the direction fingers rise in
    double leapToLowerFinger = 0;
    double melodicStretch = 0;
    double repeatNote = 10;
    double repeatStradella = 0;
    double thumbCrossing = 3;
    // Not a hand cost: the price of moving a melody note to an auxiliary row.
    double auxRows = 3;

    double weakOf(int finger) const {
        return finger >= 1 && finger <= 5 ? weak[static_cast<std::size_t>(finger - 1)] : 0;
    }
    friend bool operator==(const FingeringWeights&, const FingeringWeights&) = default;
};

// The distance along y of one finger step when the hand lies across the rows.
double rowSpan(const Keyboard& keyboard);

FingeringWeights fingeringWeights(const Keyboard& keyboard, const ResolvedFingering& preferences);

// Cost of each finger 1..5 on a Stradella button of the role; none for melody notes.
const std::array<double, 5>* stradellaFingerCosts(Role role);

}  // namespace plivora
