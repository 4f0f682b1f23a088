#include "import/notated/notated_words.h"

#include <array>

#include "base/text.h"

namespace plivora {

namespace {

bool isQuality(std::string_view s) {
    static constexpr std::array<std::string_view, 24> kQualities = {
        "M",    "m", "maj", "min", "mi", "7",   "m7",   "maj7", "M7", "6",  "m6", "dim",
        "dim7", "°", "o",   "aug", "+",  "sus", "sus2", "sus4", "зм", "Зм", "ум", "d"};
    for (std::string_view q : kQualities)
        if (s == q) return true;
    return false;
}

}  // namespace

std::optional<std::string> chordSymbol(std::string_view text) {
    std::string_view t = trimText(text);
    if (t.empty()) return std::nullopt;
    auto accept = [&](std::string_view rest) { return rest.empty() || isQuality(rest); };
    if (accept(t)) return std::string(t);  // no root
    if (t.front() < 'A' || t.front() > 'H') return std::nullopt;
    std::string_view rest = t.substr(1);
    if (accept(rest)) return std::string(t);
    for (std::string_view accidental : {"#", "b", "♯", "♭"})
        if (rest.starts_with(accidental) && accept(rest.substr(accidental.size()))) return std::string(t);
    return std::nullopt;
}

std::optional<BellowsDirection> bellowsWord(std::string_view text) {
    std::string word = lowerCaseText(trimText(text));
    if (word == "push" || word == "accdnpush") return BellowsDirection::Push;
    if (word == "pull" || word == "accdnpull") return BellowsDirection::Pull;
    return std::nullopt;
}

std::optional<double> articulationFactor(std::string_view name) {
    if (name == "staccatissimo" || name == "spiccato") return 0.25;
    if (name == "staccato") return 0.5;
    if (name == "detached-legato") return 0.75;
    if (name == "tenuto") return 1.0;
    return std::nullopt;
}

}  // namespace plivora
