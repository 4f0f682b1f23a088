#pragma once

#include "notation/notation.h"

namespace plivora {

// The written score of the project: every note that is neither skipped nor a
// ghost, in its hand (a note without one goes by its pitch: from middle C up
// to the right); left-hand chord buttons written as the project's
// `chordNotes` asks (as played, in full or as one note under a chord label);
// ghost notes as bracketed hints; register changes as accordion symbols; of
// several dynamics at one tick only the one the volume curve follows.
Notation notationForProject(const Project& project);

// How a left-hand note stands on the staff: its chord register is 55..66.
int inChordRegister(int pitch);

}  // namespace plivora
