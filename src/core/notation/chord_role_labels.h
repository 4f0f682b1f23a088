#pragma once

#include <vector>

#include "instrument/keyboard.h"
#include "project/project.h"

namespace plivora {

// A left-hand chord button pressed at a tick, written as one note.
struct ChordPress {
    Tick tick = 0;
    Role role = Role::Major;
};

// The label text that names a chord role: "M", "m", "7" or "d".
const char* chordRoleText(Role role);

// With chords written as one note, a label must say each chord's quality.
// For every press in tick order, the left-hand label that governs it (the
// last one in its bar at or before it, else the first later in that bar,
// else the last before the bar) must name its role; where none does, a
// left-hand label with the role's text is added at the press. Returns the
// labels with the added ones, sorted by tick.
std::vector<Label> addChordRoleLabels(std::vector<Label> labels, std::vector<ChordPress> presses,
                                      const std::vector<TimeSignature>& timeSignatures, int ppq);

}  // namespace plivora
