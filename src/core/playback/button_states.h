#pragma once

#include <map>
#include <optional>
#include <string>

#include "playback/timeline.h"

namespace plivora {

// How one button of the instrument view is lit.
struct ButtonState {
    std::optional<bool> active;        // the button is pressed
    std::optional<int> finger;         // 1-5
    std::optional<bool> fingerHidden;  // do not show the finger
    std::optional<double> upcoming;    // (0, 1]: it will be pressed soon; 1 is now
    friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

// Button id -> state, for each hand.
struct HandButtonStates {
    std::map<std::string, ButtonState> right;
    std::map<std::string, ButtonState> left;
    std::map<std::string, ButtonState>& of(Hand hand) { return hand == Hand::R ? right : left; }
    friend bool operator==(const HandButtonStates&, const HandButtonStates&) = default;
};

inline constexpr double kUpcomingWindow = 1.0;

// The buttons sounding at `time` (active) and those pressed within the
// following `window` seconds (upcoming, stronger the sooner).
HandButtonStates buttonStatesAt(const PlaybackTimeline& timeline, double time, double window = kUpcomingWindow);

}  // namespace plivora
