#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plivora {

// A tempo as written: words ("Moderato") and a metronome number.
struct TempoMark {
    std::string words;
    std::optional<double> bpm;
    friend bool operator==(const TempoMark&, const TempoMark&) = default;
};

// Reads "Moderato ♩ = 96", "Andante (♩=72)", "120" or "Allegro". A number
// outside 10..400 is not a tempo and stays part of the words.
TempoMark parseTempoMark(std::string_view text);

}  // namespace plivora
