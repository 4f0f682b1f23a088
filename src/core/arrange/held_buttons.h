#pragma once

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

#include "arrange/work_note.h"

namespace plivora {

// The buttons of one hand that are held, each until the latest end given for
// it. A button held by several notes is one button. Questions come at rising
// ticks, so released buttons are forgotten as the hand moves on; the work
// stays proportional to the buttons held, however long the notes are.
class HeldButtons {
public:
    explicit HeldButtons(std::size_t buttons) : until_(buttons, kNever), listed_(buttons, false) {}

    void hold(int button, Tick end) {
        Tick& until = untilRef(button);
        until = std::max(until, end);
        if (!isListed(button)) {
            setListed(button, true);
            active_.push_back(button);
        }
    }

    // The buttons still held after the tick, in the order they were first held.
    const std::vector<int>& heldAfter(Tick tick) {
        std::erase_if(active_, [&](int b) {
            if (untilOf(b) > tick) return false;
            setListed(b, false);
            return true;
        });
        return active_;
    }

private:
    static constexpr Tick kNever = std::numeric_limits<Tick>::min();

    bool inTable(int button) const { return button >= 0 && static_cast<std::size_t>(button) < until_.size(); }
    Tick untilOf(int button) const {
        if (inTable(button)) return until_[static_cast<std::size_t>(button)];
        auto it = unknown_.find(button);
        return it == unknown_.end() ? kNever : it->second.until;
    }
    Tick& untilRef(int button) {
        if (inTable(button)) return until_[static_cast<std::size_t>(button)];
        return unknown_.try_emplace(button, Unknown{kNever, false}).first->second.until;
    }
    bool isListed(int button) const {
        if (inTable(button)) return listed_[static_cast<std::size_t>(button)];
        auto it = unknown_.find(button);
        return it != unknown_.end() && it->second.listed;
    }
    void setListed(int button, bool listed) {
        if (inTable(button))
            listed_[static_cast<std::size_t>(button)] = listed;
        else
            unknown_[button].listed = listed;
    }

    struct Unknown {
        Tick until;
        bool listed;
    };
    std::vector<Tick> until_;
    std::vector<bool> listed_;
    std::unordered_map<int, Unknown> unknown_;  // locked buttons the keyboard lacks
    std::vector<int> active_;
};

}  // namespace plivora
