#pragma once

#include <string>

#include "import/imported_score.h"
#include "io/bytes.h"

namespace plivora {

// A MuseScore 3 or 4 score (.mscx text), played as written: repeats, voltas
// and jumps unrolled, tuplets and octave lines applied, ties merged, grace
// notes and ornaments expanded; register and bellows symbols, tempo,
// dynamics, hairpins, chord symbols and credits kept. Pitched staves that
// are not linked copies of another staff are read. Throws ImportError
// "not-musescore" ("not a valid XML file", "not a MuseScore score", "score is
// missing", "score has no staves with notes"), "old-version" or "too-large".
ImportedScore readMuseScore(std::string text);

// A MuseScore archive (.mscz). Throws ImportError "bad-mscz" ("not a
// MuseScore file", "score file is missing in the archive") and those of
// readMuseScore.
ImportedScore readMscz(ByteView bytes);

}  // namespace plivora
