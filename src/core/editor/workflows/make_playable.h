#pragma once

#include "editor/state/editor_state.h"
#include "project/project.h"

namespace plivora {

// What "Make playable" changed.
struct PlayableReport {
    int shortened = 0;  // notes cut where their hand needs the finger
    int skipped = 0;    // notes left out of the arrangement
    int moved = 0;      // notes moved by an octave into the hand's range
    int errorsBefore = 0;
    int errorsAfter = 0;
};

struct PlayableResult {
    ProjectPtr project;  // the same pointer when nothing was in error
    PlayableReport report;
};

// Clears the error-level issues of an arrangement with the least change, as
// a teacher thins a score for one player: first notes held longer than the
// hand can hold them are cut where the finger is needed; then, where a hand
// still has more notes than fingers, notes are skipped: doubled notes first,
// then inner voices before the melody and the bass, short notes before long
// ones. Notes whose assignment was set by hand are never touched, warnings
// are left alone, and skipped notes stay in the project for "Bring back".
PlayableResult makePlayable(const ProjectPtr& project);

// The toolbar's "Make playable": one undo step, and the message line says
// what changed.
void makePlayableCommand(EditorState& state);

}  // namespace plivora
