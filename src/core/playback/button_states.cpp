/*
 * Finds the lit buttons by scanning presses that must be sorted by start time. A binary search
 * skips those too old to matter, and the scan stops at the first one beyond the window. Where
 * presses share a button, a sounding one beats an upcoming one, and the soonest upcoming one wins.
 */
#include "playback/button_states.h"

#include <algorithm>

namespace plivora {

HandButtonStates buttonStatesAt(const PlaybackTimeline& timeline, double time, double window) {
    HandButtonStates states;
    const auto& presses = timeline.presses;
    // No press that starts before time - maxPress can still sound at `time`.
    auto first = std::upper_bound(presses.begin(), presses.end(), time - timeline.maxPress,
                                  [](double t, const Press& p) { return t < p.start; });
    if (first != presses.begin()) --first;
    for (auto it = first; it != presses.end() && it->start <= time + window; ++it) {
        const Press& press = *it;
        auto& hand = states.of(press.hand);
        if (press.start <= time && time < press.end) {
            ButtonState& state = hand[press.button];
            state = ButtonState{true, press.finger, press.fingerHidden, std::nullopt};
        } else if (press.start > time) {
            // With a window of 1 second, a press 0.25 seconds ahead gets 0.75; one exactly at the
            // window's edge gets 0 and is skipped.
            double strength = window > 0 ? 1 - (press.start - time) / window : 1;
            if (strength <= 0) continue;
            ButtonState& state = hand[press.button];
            if (state.active.value_or(false)) continue;
            if (state.upcoming && *state.upcoming >= strength) continue;
            state = ButtonState{std::nullopt, press.finger, press.fingerHidden, strength};
        }
    }
    return states;
}

}  // namespace plivora
