#pragma once

#include "project/project.h"

namespace plivora {

// After an import: writes a chord label ("M", "m", "7", "зм") over every
// change of the left hand's written-out chords, and a bracketed bass (a ghost
// note) where a chord follows a bass of another class in a bar, unless the
// file brought labels or ghosts of its own. Nothing is re-arranged; derived
// labels come with the project's `singleNoteChords` set to how the arrangement
// read the left hand without them.
Project deriveChordLabels(const Project& project);
ProjectPtr deriveChordLabels(const ProjectPtr& project);

}  // namespace plivora
