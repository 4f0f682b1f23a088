#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "project/project.h"

namespace plivora {

// The trimmed text when it is a chord name as musicians write one over a
// staff: an optional root A-H with one accidental, then an optional quality
// ("m", "7", "maj7", "dim", "зм", ...). "C", "Am7", "m", "H" are; "C/E",
// "Cmaj9", "C maj" and "dolce" are not.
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
