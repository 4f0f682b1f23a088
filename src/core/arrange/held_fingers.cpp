/*
 * Walks the events of one hand in order, keeping the presses that are still down, and changes a
 * choice in place when its finger is already holding another button. Events must come at rising
 * ticks, because a press once released is forgotten, and choices[e] must belong to events[e].
 */
#include "arrange/held_fingers.h"

#include <algorithm>
#include <cstdlib>

namespace plivora {

namespace {

struct HeldPress {
    Tick end;
    int button;
    int finger;
};

bool holdsOther(const std::vector<HeldPress>& held, int finger, int button) {
    return std::any_of(held.begin(), held.end(),
                       [&](const HeldPress& h) { return h.finger == finger && h.button != button; });
}

}  // namespace

void freeHeldFingers(const std::vector<FingeringEvent>& events, const std::vector<int>& fingers, ChoiceTable& choices) {
    std::vector<HeldPress> held;
    for (std::size_t e = 0; e < events.size() && e < choices.size(); ++e) {
        const FingeringEvent& event = events[e];
        std::span<PressChoice> chosen = choices[e];
        // A press ending exactly at this tick has already freed its finger.
        std::erase_if(held, [&](const HeldPress& h) { return h.end <= event.tick; });
        for (std::size_t k = 0; k < chosen.size() && k < event.presses.size(); ++k) {
            PressChoice& press = chosen[k];
            if (!holdsOther(held, press.finger, press.button) || event.presses[k].lockedFinger == press.finger)
                continue;
            int best = 0;
            int bestScore = 0;
            for (int f : fingers) {
                if (holdsOther(held, f, press.button)) continue;
                bool usedHere = false;
                for (std::size_t j = 0; j < chosen.size(); ++j)
                    usedHere = usedHere || (j != k && chosen[j].finger == f);
                if (usedHere) continue;
                // For a chosen finger 3, fingers 2 and 4 score 1 and the thumb 2 + 2 = 4; the
                // first listed wins a tie.
                int score = std::abs(f - press.finger) + (f == 1 ? 2 : 0);
                if (best == 0 || score < bestScore) {
                    best = f;
                    bestScore = score;
                }
            }
            // With no finger free, the search's choice stands.
            if (best != 0) press.finger = best;
        }
        for (std::size_t k = 0; k < chosen.size() && k < event.presses.size(); ++k)
            held.push_back({event.presses[k].end, chosen[k].button, chosen[k].finger});
    }
}

}  // namespace plivora
