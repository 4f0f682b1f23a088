#pragma once

#include <array>
#include <optional>
#include <vector>

#include "base/ticks.h"
#include "project/project.h"

namespace plivora {

// A written note: letter 0-6 (C..B), alteration -2..+2, and the diatonic staff
// step counted from C of octave -1 (middle C, C4, is step 28).
struct Spelling {
    int letter = 0;
    int alteration = 0;
    int step = 0;
    friend bool operator==(const Spelling&, const Spelling&) = default;
};

// Staff steps of the lines of the two staves.
inline constexpr int kTrebleBottomLine = 30;  // E4
inline constexpr int kTrebleMiddleLine = 34;  // B4
inline constexpr int kTrebleTopLine = 38;     // F5
inline constexpr int kBassBottomLine = 18;    // G2
inline constexpr int kBassMiddleLine = 22;    // D3
inline constexpr int kBassTopLine = 26;       // A3

// Pitches sounding together for a duration, for key detection.
struct WeightedPitches {
    std::vector<int> pitches;
    Tick dur = 0;
};

int naturalPitchClass(int letter);
// The alteration of each letter C..B under a key signature.
std::array<int, 7> keyAlterations(int fifths);
// The fifths in force at the tick, or the default before the first entry.
int fifthsAt(const std::vector<KeySignature>& keys, int defaultFifths, Tick tick);
// The major key (as fifths) whose profile best matches the piece.
int detectKey(const std::vector<WeightedPitches>& items);
Spelling spellInKey(int pitch, int fifths);
Spelling spellPitch(int pitch, int fifths, std::optional<int> alter);
int pitchAtStep(int step, int fifths);
// The next enharmonic spelling of the pitch, as an alteration to store.
int nextRespelling(int pitch, int currentAlteration);

}  // namespace plivora
