#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ticks.h"

namespace plivora {

// One line of the events text that LilyPond writes through the settings
// file: the moment (main and grace positions, in ticks), the kind, and the
// values after it. Views into the text, which must outlive the events.
struct LilyPondEvent {
    Tick main = 0;
    Tick grace = 0;
    std::string_view kind;
    std::vector<std::string_view> args;
};

// Bounds on the events text: a run of LilyPond cannot make the reader use
// unbounded memory or time.
inline constexpr std::size_t kMaxLilyPondEventsBytes = std::size_t{128} << 20;
inline constexpr std::size_t kMaxLilyPondScoreEvents = 2'000'000;
// Values after the kind that one line may have; further ones are ignored.
inline constexpr std::size_t kMaxLilyPondValues = 64;
// Positions beyond this many ticks (about 290,000 whole notes) are held here.
inline constexpr Tick kMaxLilyPondTick = Tick{1} << 30;

// "n/d" in whole notes as the nearest tick at 960 per quarter; 0 when the
// denominator is 0 or missing or the text is not a fraction.
Tick lilypondTicks(std::string_view fraction);

// The integer or real a value holds, when it is one.
std::optional<long long> lilypondInteger(std::string_view value);
std::optional<double> lilypondReal(std::string_view value);

// The lines of the first score (a "score" line starts one; lines before the
// first "score" form one of their own) that holds a playable note; empty
// when none does. Throws ImportError("too-large") past the bounds above.
std::vector<LilyPondEvent> firstScoreWithNotes(std::string_view text);

// A "note" line that is played: it has a pitch (0-127), and is not in
// parentheses.
bool isPlayableNote(const LilyPondEvent& event);

}  // namespace plivora

namespace plivora {

// A text value for the score: valid UTF-8, trimmed, at most
// kMaxLilyPondTextBytes long.
inline constexpr std::size_t kMaxLilyPondTextBytes = 1024;
std::string lilypondText(std::string_view value);

}  // namespace plivora
