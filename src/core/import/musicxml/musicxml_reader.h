#pragma once

#include <string>

#include "import/imported_score.h"
#include "io/bytes.h"

namespace plivora {

// Partwise MusicXML, played the way a musician reads it: repeats, voltas and
// jumps unrolled, transpositions applied, ties merged, slurs legato, grace
// notes and ornaments expanded, accordion registrations and bellows kept.
// Throws ImportError "not-musicxml" ("not a valid XML file", "not a MusicXML
// score", "score has no parts"), "timewise" or "too-large".
ImportedScore readMusicXml(std::string text);

// A compressed MusicXML archive (.mxl). Throws ImportError "bad-mxl" ("not a
// compressed MusicXML file", "score file is missing in the archive") and
// those of readMusicXml.
ImportedScore readMxl(ByteView bytes);

}  // namespace plivora
