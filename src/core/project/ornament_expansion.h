#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/note.h"

namespace plivora {

// A note played for a written note, before it joins a project. Ornaments
// divide a note evenly, so positions may fall between ticks until they are
// rounded.
struct PlayedNote {
    double tick = 0;
    double dur = 1;
    int pitch = 60;
    SourceRef source;
    std::optional<int> fingering;
};

struct OrnamentVariant {
    std::string_view id;
    Ornament ornament;
};

// The ornaments the editor offers, in menu order.
const std::vector<OrnamentVariant>& ornamentVariants();
std::optional<Ornament> ornamentForVariant(std::string_view id);
// The variant shown as current for a written ornament.
std::string_view currentVariant(const Ornament& ornament);

// Neighbours of a pitch in the major scale of the key signature.
int upperNeighbour(int pitch, int fifths);
int lowerNeighbour(int pitch, int fifths);

std::vector<PlayedNote> expandOrnament(const PlayedNote& main, const Ornament& ornament, int fifths, int ppq);
// Grace notes on the beat, then the shortened main note.
std::vector<PlayedNote> expandGraces(const PlayedNote& main, const Graces& graces, int ppq,
                                     const std::vector<int>& fingers = {});
// Graces first, then the main note or its ornament.
std::vector<PlayedNote> expandWritten(const PlayedNote& written, const Origin& origin, int ppq);

}  // namespace plivora
