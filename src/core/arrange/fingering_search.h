#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

#include "arrange/fingering_weights.h"
#include "arrange/search_memo.h"
#include "arrange/work_note.h"

namespace plivora {

class Keyboard;

enum class ThumbClass { None, Free, Rare };

// A button as the costs see it.
struct PressButton {
    int button = kNoButton;
    double x = 0;
    double y = 0;
    int row = 0;
    int home = 0;  // the row's home finger; 0 for none
    bool black = false;
    ThumbClass thumbClass = ThumbClass::None;
    const std::array<double, 5>* fingerCosts = nullptr;  // set for Stradella buttons
    double cost = 0;                                     // of choosing it instead of the assigned button
    // Names the button and its mode when a keyboard's events were built: for
    // one keyboard and one set of weights, equal tags mean equal buttons, as
    // the assigned button and as an alternative alike. 0 when not known.
    std::uint64_t tag = 0;

    bool stradella() const { return fingerCosts != nullptr; }
};

// One button held in one event.
struct EventPress {
    PressButton at;
    int pitch = 0;
    Tick tick = 0;
    Tick end = 0;
    std::optional<int> written;
    std::optional<int> lockedFinger;
    std::pmr::vector<PressButton> options;  // alternatives to `at`, including it; empty when it has none
};

// Presses that begin together, sorted by y.
// The arranger builds them in one arena of memory, which keeps the events of
// a hand together and frees them at once.
struct FingeringEvent {
    Tick tick = 0;
    std::pmr::vector<EventPress> presses;
};

struct PressChoice {
    int button = kNoButton;
    int finger = 0;
    friend bool operator==(const PressChoice&, const PressChoice&) = default;
};

// The choice for every press of every event, flat, one block per event.
class ChoiceTable {
public:
    ChoiceTable() = default;
    // Room for every press of the events.
    explicit ChoiceTable(const std::vector<FingeringEvent>& events);
    ChoiceTable(const std::vector<std::vector<PressChoice>>& nested);  // NOLINT: reads like the nested list

    std::size_t size() const { return ends_.size(); }
    std::span<PressChoice> operator[](std::size_t e) { return {all_.data() + begin(e), ends_[e] - begin(e)}; }
    std::span<const PressChoice> operator[](std::size_t e) const {
        return {all_.data() + begin(e), ends_[e] - begin(e)};
    }
    std::vector<std::vector<PressChoice>> nested() const;
    // Every press's choice, event after event.
    std::span<const PressChoice> all() const { return all_; }

private:
    std::size_t begin(std::size_t e) const { return e == 0 ? 0 : ends_[e - 1]; }
    std::vector<PressChoice> all_;
    std::vector<std::size_t> ends_;
};

// The search is capped at this many states (button choices x finger choices)
// per event; beyond it the presses keep their buttons.
inline constexpr std::size_t kMaxStates = 600;

// The cheapest sequence of fingers (and of buttons among each press's
// options) over the whole hand: a shortest path with one layer of states per
// event. Returns, per event, the choice for each press in its order.
// `exhaustive` visits every predecessor instead of pruning: the reference
// that the pruned search must equal.
std::vector<std::vector<PressChoice>> optimiseFingering(const std::vector<FingeringEvent>& events,
                                                        const std::vector<int>& fingers,
                                                        const FingeringWeights& weights, bool exhaustive = false);

struct FingeringRun {
    ChoiceTable choices;
    std::shared_ptr<const SearchMemo> memo;  // for the next run; null when the hand has no fingers
};

// The same search, resumed from an earlier run's memo: it starts at the first
// event that differs from that run's and stops once its states' totals agree
// with that run's again (less a constant) and the events that follow are the
// earlier run's too. The choices equal those of a run from the start.
// `keyboard` is the one whose buttons the events' tags name; an earlier run
// for another keyboard, or for none, is not resumed. Without a keyboard the
// tags are not read.
FingeringRun optimiseFingering(const std::vector<FingeringEvent>& events, const std::vector<int>& fingers,
                               const FingeringWeights& weights, const SearchMemo* previous,
                               const Keyboard* keyboard = nullptr);

}  // namespace plivora
