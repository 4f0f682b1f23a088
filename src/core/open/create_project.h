#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/imported_score.h"
#include "project/project.h"

namespace plivora {

// A new, unarranged project for the instrument from an imported score:
// defaults where the score has none, ticks at 960 per quarter, note ids from
// 1 in the score's order, register marks mapped to the instrument's
// registers, slurs paired. `title` replaces the score's own title when given.
// Throws Error("too-large") for a score of more than kMaxProjectNotes notes,
// or one that checkWrittenLength refuses.
Project createProject(const ImportedScore& imported, const InstrumentPtr& instrument,
                      const std::optional<std::string>& title = std::nullopt);

// Throws Error("too-large") when a note reaches past the last bar the written
// score has room for (kMaxNotationWholes): a damaged file with a note far
// away, which the score, the PDF and the MusicXML would leave out.
void checkWrittenLength(const Project& project);

// Slurs from the notes' slur flags; ids are positions in the list + 1. Slurs
// nest within a voice, and the notes of one chord open or close one slur.
std::vector<Slur> pairSlurs(const std::vector<ImportedNote>& notes);

}  // namespace plivora
