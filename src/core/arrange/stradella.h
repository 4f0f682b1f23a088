#pragma once

#include <vector>

#include "arrange/chord_recognition.h"
#include "arrange/left_modes.h"
#include "arrange/work_note.h"
#include "instrument/keyboard.h"

namespace plivora {

// Assigns the unlocked notes of one left-hand onset group to Stradella basses
// and chords, reducing the group when it must; records "no-chord" when nothing
// fits and "reduced" for the notes left out.
void assignStradella(const Keyboard& leftHand, std::string_view modeId, std::vector<WorkNote>& notes,
                     const NoteGroup& group, std::vector<Issue>& issues);
// The same, asking a whole arrangement's fits (made for `leftHand`).
void assignStradella(ChordFits& fits, std::string_view modeId, std::vector<WorkNote>& notes, const NoteGroup& group,
                     std::vector<Issue>& issues);

// Moves every unlocked bass and chord to the copy of its button nearest to
// where the hand just was, with a pull towards the middle of the keyboard.
void settleStradellaColumns(const Keyboard& leftHand, const ModeTimeline& modeAt, std::vector<WorkNote>& notes,
                            const std::vector<NoteGroup>& groups);

}  // namespace plivora
