/*
 * Recognises chord symbols, bellows words and articulation names in a score's text, and gives none
 * for text it does not know.
 */
#include "import/notated/notated_words.h"

#include "base/text.h"
#include "instrument/chord_symbol.h"

namespace plivora {

std::optional<std::string> chordSymbol(std::string_view text) {
    std::string_view t = trimText(text);
    if (!parseChordSymbol(t)) return std::nullopt;
    return std::string(t);
}

std::optional<BellowsDirection> bellowsWord(std::string_view text) {
    std::string word = lowerCaseText(trimText(text));
    if (word == "push" || word == "accdnpush") return BellowsDirection::Push;
    if (word == "pull" || word == "accdnpull") return BellowsDirection::Pull;
    return std::nullopt;
}

std::optional<double> articulationFactor(std::string_view name) {
    // Names are compared exactly, without the trimming and lower-casing of bellowsWord, so
    // "Staccato" gives none. Tenuto's 1.0 differs from none: a factor was written, though it
    // changes no length.
    if (name == "staccatissimo" || name == "spiccato") return 0.25;
    if (name == "staccato") return 0.5;
    if (name == "detached-legato") return 0.75;
    if (name == "tenuto") return 1.0;
    return std::nullopt;
}

}  // namespace plivora
