#pragma once

#include <functional>
#include <vector>

#include "arrange/work_note.h"
#include "instrument/keyboard.h"

namespace plivora {

// The mode of a keyboard in force at a tick (none when unknown).
using ModeAt = std::function<const Mode*(Tick)>;

// Buttons for melody notes, group by group: the candidate nearest to the
// button just played, away from auxiliary rows, moving notes by octaves into
// the keyboard's range and thinning groups that need more fingers than are
// free.
void assignMelodic(const Keyboard& keyboard, const ModeAt& modeAt, std::vector<WorkNote>& notes,
                   const std::vector<NoteGroup>& groups, std::vector<Issue>& issues);

// Cost of an auxiliary row for the first choice of a button: a duplicate is
// taken only when it lies this much nearer the previous button.
inline constexpr double kAuxiliaryRowPenalty = 10;

}  // namespace plivora
