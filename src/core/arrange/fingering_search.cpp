#include "arrange/fingering_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace plivora {

namespace {

int sign(double v) { return (v > 0) - (v < 0); }

// A rest of a quarter note or more lets the hand move freely.
constexpr Tick kFreeMoveGap = 960;
constexpr double kFreeMoveFactor = 0.2;
// A finger lifted this shortly before it strikes again plays legato.
constexpr Tick kLegatoGap = 30;
// Effectively forbidden: a locked finger changed, a held finger or button struck again.
constexpr double kForbidden = 1000;
// Presses of one event compared with those of the next. Only buttons locked by
// hand can make an event this large (the arranger itself leaves at most one
// press per finger); the cap keeps such a file from stalling the search.
constexpr std::size_t kComparedPresses = 16;

// All ordered selections of `count` distinct fingers, in lexicographic order
// of the finger list; flat, `count` entries per selection.
void selections(const std::vector<int>& fingers, std::size_t count, std::vector<int>& current, std::vector<bool>& used,
                std::vector<int>& out) {
    if (current.size() == count) {
        out.insert(out.end(), current.begin(), current.end());
        return;
    }
    for (std::size_t i = 0; i < fingers.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        current.push_back(fingers[i]);
        selections(fingers, count, current, used, out);
        current.pop_back();
        used[i] = false;
    }
}

// The states of one event: every button choice (first press varying slowest)
// paired with every finger choice.
struct Layer {
    const FingeringEvent* event = nullptr;
    std::size_t presses = 0;
    std::size_t counted = 0;  // presses that get a finger of their own
    std::size_t fingerChoices = 0;
    bool capped = false;
    Tick latestEnd = 0;
    std::vector<const PressButton*> buttons;  // states x presses
    std::vector<int> fingers;                 // states x presses
    std::vector<double> own;
    std::vector<double> position;
    std::vector<double> averageX;
    std::vector<double> total;

    std::size_t size() const { return own.size(); }
    const PressButton* const* buttonsOf(std::size_t s) const { return &buttons[s * presses]; }
    const int* fingersOf(std::size_t s) const { return &fingers[s * presses]; }
};

// Decodes a button choice into the chosen option of each press.
void buttonChoice(const FingeringEvent& event, bool capped, std::size_t choice, std::vector<const PressButton*>& out,
                  double& cost) {
    const std::size_t n = event.presses.size();
    out.assign(n, nullptr);
    cost = 0;
    for (std::size_t k = n; k-- > 0;) {
        const Press& p = event.presses[k];
        if (capped || p.options.empty()) {
            out[k] = &p.at;
            continue;
        }
        std::size_t radix = p.options.size();
        out[k] = &p.options[choice % radix];
        cost += out[k]->cost;
        choice /= radix;
    }
}

class Search {
public:
    Search(const std::vector<int>& fingers, const FingeringWeights& weights) : weights_(weights) {
        for (int f : fingers)
            if (std::find(fingers_.begin(), fingers_.end(), f) == fingers_.end()) fingers_.push_back(f);
        direction_ = weights.span == 0 ? 1 : sign(weights.span);
        absSpan_ = std::abs(weights.span);
    }

    bool usable() const { return !fingers_.empty(); }

    const std::vector<int>& fingerTable(std::size_t count) {
        if (tables_.size() <= count) tables_.resize(count + 1);
        auto& table = tables_[count];
        if (table.empty()) {
            std::vector<int> current;
            std::vector<bool> used(fingers_.size(), false);
            selections(fingers_, count, current, used, table);
        }
        return table;
    }

    void build(const FingeringEvent& event, Layer& layer) {
        layer.event = &event;
        layer.presses = event.presses.size();
        layer.counted = std::min(layer.presses, fingers_.size());
        const std::vector<int>& table = fingerTable(layer.counted);
        layer.fingerChoices = table.size() / std::max<std::size_t>(1, layer.counted);
        std::size_t buttonChoices = 1;
        for (const Press& p : event.presses) {
            buttonChoices *= std::max<std::size_t>(1, p.options.size());
            if (buttonChoices * layer.fingerChoices > kMaxStates) break;
        }
        layer.capped = buttonChoices * layer.fingerChoices > kMaxStates;
        if (layer.capped) buttonChoices = 1;
        layer.latestEnd = 0;
        for (const Press& p : event.presses) layer.latestEnd = std::max(layer.latestEnd, p.end);

        const std::size_t states = buttonChoices * layer.fingerChoices;
        layer.buttons.resize(states * layer.presses);
        layer.fingers.resize(states * layer.presses);
        layer.own.resize(states);
        layer.position.resize(states);
        layer.averageX.resize(states);
        layer.total.resize(states);
        std::vector<const PressButton*> chosen;
        std::size_t s = 0;
        for (std::size_t b = 0; b < buttonChoices; ++b) {
            double cost = 0;
            buttonChoice(event, layer.capped, b, chosen, cost);
            for (std::size_t f = 0; f < layer.fingerChoices; ++f, ++s) {
                const int* selection = &table[f * layer.counted];
                double position = 0;
                double x = 0;
                for (std::size_t k = 0; k < layer.presses; ++k) {
                    int finger = selection[std::min(k, layer.counted - 1)];
                    layer.buttons[s * layer.presses + k] = chosen[k];
                    layer.fingers[s * layer.presses + k] = finger;
                    position += chosen[k]->y - (finger - 3) * weights_.span;
                    x += chosen[k]->x;
                }
                layer.own[s] = cost + handCost(event, layer.buttonsOf(s), layer.fingersOf(s), layer.counted);
                layer.position[s] = position / static_cast<double>(layer.presses);
                layer.averageX[s] = x / static_cast<double>(layer.presses);
            }
        }
    }

    double handCost(const FingeringEvent& event, const PressButton* const* buttons, const int* fingers,
                    std::size_t count) const {
        const FingeringWeights& w = weights_;
        double cost = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const Press& p = event.presses[k];
            const PressButton& b = *buttons[k];
            int f = fingers[k];
            if (p.lockedFinger && *p.lockedFinger != f) cost += kForbidden;
            if (p.written && *p.written != f) cost += w.written;
            cost += w.weakOf(f);
            if (b.home != 0 && b.home != f) cost += w.home;
            if (b.fingerCosts && f >= 1 && f <= 5) cost += (*b.fingerCosts)[static_cast<std::size_t>(f - 1)];
            if (f == 1) {
                if (!(p.lockedFinger && *p.lockedFinger == 1)) {
                    cost += w.thumb;
                    if (b.thumbClass == ThumbClass::Rare) cost += w.thumbOnRareRow;
                }
                if (b.black) cost += w.thumbOnBlack;
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t j = i + 1; j < count; ++j) {
                double u = (buttons[j]->y - buttons[i]->y) * direction_;
                int d = fingers[j] - fingers[i];
                if (u != 0 && sign(u) != sign(d)) cost += w.crossing;
                double stretch = std::abs(u - d * absSpan_) - 1.5;
                if (stretch > 0) cost += w.stretch * stretch;
            }
        }
        return cost;
    }

    double melodicCost(const Press& pa, const PressButton& a, int fa, const Press& pb, const PressButton& b,
                       int fb) const {
        const FingeringWeights& w = weights_;
        double cost = 0;
        double i = (b.y - a.y) * direction_;
        int l = pb.pitch - pa.pitch;
        int df = fb - fa;
        bool thumb = fa == 1 || fb == 1;
        if (a.button == b.button && fa == fb) cost += b.stradella() ? w.repeatStradella : w.repeatNote;
        if (l != 0 && df != 0 && sign(l) != sign(df)) cost += thumb ? w.thumbCrossing : w.crossingWithoutThumb;
        if (w.leapToLowerFinger != 0 && std::abs(l) > 2 && df != 0 && sign(df) != sign(l) && fa != 1)
            cost += w.leapToLowerFinger;
        if (w.melodicStretch != 0 && df != 0 && sign(i) == sign(df)) {
            double over = std::abs(i) - std::abs(df) * absSpan_ - (thumb ? 2 : 0.5);
            if (over > 0) cost += w.melodicStretch * over;
        }
        return cost;
    }

    // The part of a transition that depends on the hand's movement only.
    double moveCost(const Layer& from, std::size_t sa, const Layer& to, std::size_t sb, double factor) const {
        return (std::abs(to.position[sb] - from.position[sa]) + 0.3 * std::abs(to.averageX[sb] - from.averageX[sa])) *
               weights_.move * factor;
    }

    // The rest: melodic costs between single presses, fingers and buttons
    // struck again.
    double fingerCost(const Layer& from, std::size_t sa, const Layer& to, std::size_t sb, Tick gap) const {
        const FingeringWeights& w = weights_;
        const FingeringEvent& A = *from.event;
        const FingeringEvent& B = *to.event;
        const PressButton* const* ba = from.buttonsOf(sa);
        const PressButton* const* bb = to.buttonsOf(sb);
        const int* fa = from.fingersOf(sa);
        const int* fb = to.fingersOf(sb);
        double cost = 0;
        if (from.presses == 1 && to.presses == 1) {
            const PressButton& a = *ba[0];
            const PressButton& b = *bb[0];
            if (gap < kFreeMoveGap) cost += melodicCost(A.presses[0], a, fa[0], B.presses[0], b, fb[0]);
            if (a.stradella() && b.stradella() && a.row == b.row && std::abs(std::abs(b.y - a.y) - 1) <= 0.01 &&
                std::abs(fb[0] - fa[0]) == 1 && std::min(fa[0], fb[0]) >= 3)
                cost -= 1;
        }
        for (std::size_t j = 0; j < std::min(to.presses, kComparedPresses); ++j) {
            const PressButton& b = *bb[j];
            for (std::size_t i = 0; i < std::min(from.presses, kComparedPresses); ++i) {
                const PressButton& a = *ba[i];
                const Press& pa = A.presses[i];
                bool stillHeld = pa.end > B.tick;
                if (a.button == b.button) {
                    if (stillHeld && B.presses[j].tick > pa.tick) cost += kForbidden;
                } else if (fa[i] == fb[j]) {
                    if (stillHeld)
                        cost += kForbidden;
                    else if (!a.stradella() && !b.stradella())
                        cost += B.tick - pa.end <= kLegatoGap ? w.repeatLegato : w.repeat;
                }
            }
        }
        return cost;
    }

    // The best predecessor of every state of `to`: visiting the previous
    // states cheapest first, the search stops once no predecessor can reach
    // the best sum (no finger cost is below -1), and skips one whose movement
    // alone already exceeds it. Ties keep the earliest state.
    void link(const Layer& from, Layer& to, std::vector<std::uint16_t>& pred, bool exhaustive) {
        order_.resize(from.size());
        for (std::size_t p = 0; p < order_.size(); ++p) order_[p] = {from.total[p], static_cast<std::uint32_t>(p)};
        std::sort(order_.begin(), order_.end());
        const Tick gap = to.event->tick - from.latestEnd;
        const double factor = gap >= kFreeMoveGap ? kFreeMoveFactor : 1;
        const double floor = (from.presses == 1 && to.presses == 1) ? -1 : 0;
        pred.resize(to.size());
        for (std::size_t s = 0; s < to.size(); ++s) {
            double best = std::numeric_limits<double>::infinity();
            std::size_t bestState = 0;
            for (const auto& [total, state] : order_) {
                const std::size_t p = state;
                double reach = total + floor;
                if (reach > best && !exhaustive) break;
                double move = moveCost(from, p, to, s, factor);
                if (reach + move > best && !exhaustive) continue;
                double value = total + (move + fingerCost(from, p, to, s, gap));
                if (value < best || (value == best && p < bestState)) {
                    best = value;
                    bestState = p;
                }
            }
            to.total[s] = to.own[s] + best;
            pred[s] = static_cast<std::uint16_t>(bestState);
        }
    }

private:
    const FingeringWeights& weights_;
    std::vector<int> fingers_;
    std::vector<std::vector<int>> tables_;
    std::vector<std::pair<double, std::uint32_t>> order_;  // previous states by total, then index
    double direction_ = 1;
    double absSpan_ = 0;
};

// The state's choice for every press of its event.
std::vector<PressChoice> choicesOf(const Layer& layer, std::size_t s) {
    std::vector<PressChoice> out(layer.presses);
    for (std::size_t k = 0; k < layer.presses; ++k) out[k] = {layer.buttonsOf(s)[k]->button, layer.fingersOf(s)[k]};
    return out;
}

struct EventShape {
    bool capped = false;
    std::size_t fingerChoices = 0;
    std::size_t counted = 0;
};

// The choices of a state of an event whose layer is gone: its index names the
// button choice and the finger choice.
std::vector<PressChoice> decode(const FingeringEvent& event, const EventShape& shape, std::size_t state,
                                Search& search) {
    std::vector<const PressButton*> chosen;
    double cost = 0;
    buttonChoice(event, shape.capped, state / shape.fingerChoices, chosen, cost);
    const int* selection = &search.fingerTable(shape.counted)[(state % shape.fingerChoices) * shape.counted];
    std::vector<PressChoice> out(event.presses.size());
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = {chosen[k]->button, selection[std::min(k, shape.counted - 1)]};
    return out;
}

}  // namespace

std::vector<std::vector<PressChoice>> optimiseFingering(const std::vector<FingeringEvent>& events,
                                                        const std::vector<int>& fingers,
                                                        const FingeringWeights& weights, bool exhaustive) {
    std::vector<std::vector<PressChoice>> result(events.size());
    Search search(fingers, weights);
    if (events.empty() || !search.usable()) return result;

    std::vector<std::vector<std::uint16_t>> predecessors(events.size());
    std::vector<EventShape> shapes(events.size());
    Layer previous;
    Layer current;
    for (std::size_t e = 0; e < events.size(); ++e) {
        search.build(events[e], current);
        shapes[e] = {current.capped, current.fingerChoices, current.counted};
        if (e == 0) {
            for (std::size_t s = 0; s < current.size(); ++s) {
                double centre = 0;
                for (std::size_t k = 0; k < current.counted; ++k) centre += std::abs(current.fingersOf(s)[k] - 3);
                current.total[s] = current.own[s] + 0.1 * centre;
            }
        } else {
            search.link(previous, current, predecessors[e], exhaustive);
        }
        // The last layer is needed for the way back; earlier ones only by index.
        std::swap(previous, current);
    }

    std::size_t state = 0;
    for (std::size_t s = 1; s < previous.size(); ++s)
        if (previous.total[s] < previous.total[state]) state = s;
    result.back() = choicesOf(previous, state);
    for (std::size_t e = events.size() - 1; e > 0; --e) {
        state = predecessors[e][state];
        result[e - 1] = decode(events[e - 1], shapes[e - 1], state, search);
    }
    return result;
}

}  // namespace plivora
