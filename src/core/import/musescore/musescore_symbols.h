#pragma once

// The vocabulary of MuseScore files: durations, fractions, register and
// bellows symbols, tremolos, octave lines, tonal pitch classes.

#include <optional>
#include <string>
#include <string_view>

#include "import/imported_score.h"

namespace plivora::musescore {

// Quarter notes of a duration name ("quarter" 1, "eighth" 0.5, ...).
std::optional<double> durationQuarters(std::string_view name);

// A fraction of a whole note written "n/d" (or "n"), as ticks; none when
// not a fraction or its denominator is 0.
std::optional<Tick> fractionTicks(std::string_view text);

// The registration of an accordion register symbol (SMuFL names such as
// "accdnRH3RanksOboe", "accdnLH2Ranks16Round"), by its hand; none for other
// names and for right-hand names missing from the table.
std::optional<Registration> registerSymbol(std::string_view name, Tick tick);

// Strokes of a tremolo subtype ("r8" 1 ... "r64" 4).
std::optional<int> tremoloStrokes(std::string_view subtype);

// Semitones of an octave line's subtype: a number 0-5 or a name such as
// "8va", "15mb", "22ma".
int ottavaSemitones(std::string_view subtype);

// The written alteration of a tonal pitch class (14 = C), and its name as a
// chord root ("C", "Bb", "F#").
int tpcAlteration(int tpc);
std::string tpcName(int tpc);

enum class GraceKind { None, Before, After };
GraceKind graceKind(std::string_view elementName);

}  // namespace plivora::musescore
