#pragma once

#include <string_view>

#include "import/imported_score.h"

namespace plivora {

// Reads the events text that LilyPond wrote through the settings file into a
// score: the first score of the file that has notes, with its staves and
// parts, bars, metre, keys, tempo, ties, graces, articulations, ornaments,
// dynamics, bellows marks and texts. Repeats are already played out by then.
// Throws the LilyPond-kind ImportError("no-notes") when no score has a note,
// and ImportError("too-large") past the reader's bounds.
ImportedScore readLilyPondEvents(std::string_view text);

}  // namespace plivora
