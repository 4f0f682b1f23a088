#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "project/project.h"

namespace plivora {

// The trimmed text when it is a chord symbol as lead sheets write it
// (parseChordSymbol): "C", "Am7", "Bm7b5", "G/B", "F6/9", or a role label
// without a root ("m", "7", "зм"); "C maj", "Cxyz" and "dolce" are not.
std::optional<std::string> chordSymbol(std::string_view text);

// "push" or "pull" for the bellows words and glyph names, any letter case.
std::optional<BellowsDirection> bellowsWord(std::string_view text);

// The length factor of a written articulation, by its MusicXML name
// ("staccato" 0.5, ...); none for the others.
std::optional<double> articulationFactor(std::string_view name);
inline bool isAccentName(std::string_view name) { return name == "accent" || name == "strong-accent"; }

// Notes at most this long (as a factor) keep their length and are marked staccato.
inline constexpr double kStaccatoThreshold = 0.5;

}  // namespace plivora
