/*
 * Sets the prices the fingering search weighs, from the kind of keyboard and the player's
 * preferences. fingeringWeights starts from the struct's defaults and overrides what a preference
 * or the keyboard kind changes, taking the chromatic span from rowSpan. stradellaFingerCosts
 * stands apart: its tables depend on a button's role alone.
 */
#include "arrange/fingering_weights.h"

namespace plivora {

// Measures along one column between the first and last rows that have a finger. With y 1.5 apart
// and fingers 2 and 5 the step is 0.5; with fingers 5 and 2 it is -0.5.
double rowSpan(const Keyboard& keyboard) {
    constexpr double kDefault = 0.5;
    const auto& rows = keyboard.rowFingers();
    if (keyboard.kind() == KeyboardKind::Converter || !rows || rows->size() < 2) return kDefault;
    auto [rowA, fingerA] = *rows->begin();
    auto [rowB, fingerB] = *rows->rbegin();
    // Equal fingers would make the division below divide by zero.
    if (fingerA == fingerB) return kDefault;
    const auto& buttons = keyboard.buttons();
    for (const Button& a : buttons) {
        if (a.row != rowA) continue;
        for (const Button& b : buttons)
            if (b.row == rowB && b.col == a.col) return (b.y - a.y) / static_cast<double>(fingerB - fingerA);
    }
    return kDefault;
}

FingeringWeights fingeringWeights(const Keyboard& keyboard, const ResolvedFingering& p) {
    FingeringWeights w;
    if (p.fifth == FifthPreference::Avoid) w.weak[4] = 1.5;
    w.repeatNote = p.repeatedNotes == RepeatedNotesPreference::Change ? 10 : 0;
    w.repeatStradella = p.repeatedBasses == RepeatedBassesPreference::Change ? 10 : 0;
    w.auxRows = p.auxRows == AuxRowsPreference::Avoid ? 3 : 1.2;
    // Worked out for every kind, but the piano case leaves w.home at 0.
    double home = p.rowFingers == RowFingersPreference::Strict   ? 3
                  : p.rowFingers == RowFingersPreference::Prefer ? 1.2
                                                                 : 0;
    switch (keyboard.kind()) {
        case KeyboardKind::Chromatic:
            w.thumb = p.thumb == ThumbPreference::Rare ? 2.5 : p.thumb == ThumbPreference::Sometimes ? 1.2 : 0.4;
            w.thumbOnRareRow = p.thumb == ThumbPreference::Rare ? 100 : p.thumb == ThumbPreference::Sometimes ? 15 : 3;
            w.home = home;
            w.span = rowSpan(keyboard);
            w.leapToLowerFinger = 40;
            w.melodicStretch = 4;
            break;
        case KeyboardKind::Piano:
            w.thumb = 0.4;
            w.thumbOnBlack = 8;
            w.crossingWithoutThumb = 40;
            w.span = 1;
            w.melodicStretch = 2.5;
            break;
        case KeyboardKind::Converter:
            w.thumb = 100;
            w.home = home;
            w.span = 0.5;
            break;
    }
    return w;
}

// The tables are static because presses keep the pointer. Entry 0 is finger 1, so finger 3 costs
// nothing on a bass, finger 4 on a counterbass and finger 2 on a chord. Null marks a button as not
// Stradella.
const std::array<double, 5>* stradellaFingerCosts(Role role) {
    static const std::array<double, 5> kBass{6, 1.5, 0, 0.9, 1.8};
    static const std::array<double, 5> kCounterbass{6, 2, 0.8, 0, 2};
    static const std::array<double, 5> kChord{6, 0, 0.6, 1.8, 6};
    switch (role) {
        case Role::Bass:
            return &kBass;
        case Role::Counterbass:
            return &kCounterbass;
        case Role::Major:
        case Role::Minor:
        case Role::Seventh:
        case Role::Diminished:
            return &kChord;
        case Role::Note:
            return nullptr;
    }
    return nullptr;
}

}  // namespace plivora
