#pragma once

#include <vector>

#include "arrange/bar_index.h"
#include "arrange/work_note.h"
#include "project/project.h"

namespace plivora {

// The split pitch: notes from middle C up go to the right hand when nothing
// else decides.
inline constexpr int kSplitPitch = 60;
// Notes starting within this many ticks of a group's first note sound together.
inline constexpr Tick kOnsetWindow = 24;

// Working copies of the notes, the first step of every arrangement. Skipped
// notes lose hand and assignment; ghosts keep or get a hand by pitch and lose
// their assignment; they are not active. Active notes keep a locked
// assignment (its button is resolved once the hand is known); an unlocked one
// is dropped, since the arranger chooses it anew every time.
std::vector<WorkNote> prepareNotes(const Project& project);

// Decides the hand of every active note that has none: by the user's source
// choices, by the staves of one part, by the highest source (with inner voices
// claiming the bars where it rests), else by pitch.
void assignHands(std::vector<WorkNote>& notes, const BarIndex& bars, bool someSourceIsRight);

// The active notes of one hand grouped by onset: sorted by tick, then pitch; a
// note joins the current group when it starts at most kOnsetWindow ticks after
// the group's first note.
std::vector<NoteGroup> onsetGroups(const std::vector<WorkNote>& notes, Hand hand);
// The same grouping over any list of note indexes.
std::vector<NoteGroup> onsetGroups(const std::vector<WorkNote>& notes, NoteGroup members);

}  // namespace plivora
