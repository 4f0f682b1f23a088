#include "arrange/fingering_search.h"

#include <algorithm>
#include <bit>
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

// One unit of cost in fixed point.
constexpr double kCostUnit = 1 << 20;
// Rounds half away from zero, inline: this runs for every pair of states.
// An instrument file may place buttons absurdly far apart; such costs
// saturate, far below where sums of a few of them could overflow.
SearchCost fixed(double cost) {
    constexpr double kLimit = 0x1p52;
    double scaled = cost * kCostUnit;
    if (!(scaled < kLimit)) return static_cast<SearchCost>(kLimit);  // NaN too
    if (scaled <= -kLimit) return -static_cast<SearchCost>(kLimit);
    return static_cast<SearchCost>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}
constexpr SearchCost kInfinite = std::numeric_limits<SearchCost>::max();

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
    std::vector<SearchCost> own;
    std::vector<double> position;
    std::vector<double> averageX;
    std::vector<SearchCost> total;

    std::size_t size() const { return own.size(); }
    const PressButton* const* buttonsOf(std::size_t s) const { return &buttons[s * presses]; }
    const int* fingersOf(std::size_t s) const { return &fingers[s * presses]; }
};

// Decodes a button choice: calls `visit(k, button, fromOptions)` with the
// chosen button of each press k, the last press first.
template <class Visit>
void forEachChosenButton(const FingeringEvent& event, bool capped, std::size_t choice, Visit visit) {
    for (std::size_t k = event.presses.size(); k-- > 0;) {
        const EventPress& p = event.presses[k];
        if (capped || p.options.empty()) {
            visit(k, p.at, false);
            continue;
        }
        std::size_t radix = p.options.size();
        visit(k, p.options[choice % radix], true);
        choice /= radix;
    }
}

// The chosen option of each press, and what choosing the options costs.
void buttonChoice(const FingeringEvent& event, bool capped, std::size_t choice, std::vector<const PressButton*>& out,
                  double& cost) {
    out.assign(event.presses.size(), nullptr);
    cost = 0;
    forEachChosenButton(event, capped, choice, [&](std::size_t k, const PressButton& b, bool fromOptions) {
        out[k] = &b;
        if (fromOptions) cost += b.cost;
    });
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
        for (const EventPress& p : event.presses) {
            buttonChoices *= std::max<std::size_t>(1, p.options.size());
            if (buttonChoices * layer.fingerChoices > kMaxStates) break;
        }
        layer.capped = buttonChoices * layer.fingerChoices > kMaxStates;
        if (layer.capped) buttonChoices = 1;
        layer.latestEnd = 0;
        for (const EventPress& p : event.presses) layer.latestEnd = std::max(layer.latestEnd, p.end);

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
                layer.own[s] = fixed(cost + handCost(event, layer.buttonsOf(s), layer.fingersOf(s), layer.counted));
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
            const EventPress& p = event.presses[k];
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

    double melodicCost(const EventPress& pa, const PressButton& a, int fa, const EventPress& pb, const PressButton& b,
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
    SearchCost moveCost(const Layer& from, std::size_t sa, const Layer& to, std::size_t sb, double factor) const {
        return fixed(
            (std::abs(to.position[sb] - from.position[sa]) + 0.3 * std::abs(to.averageX[sb] - from.averageX[sa])) *
            weights_.move * factor);
    }

    // The rest: melodic costs between single presses, fingers and buttons
    // struck again.
    SearchCost fingerCost(const Layer& from, std::size_t sa, const Layer& to, std::size_t sb, Tick gap) const {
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
                const EventPress& pa = A.presses[i];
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
        return fixed(cost);
    }

    // The best predecessor of every state of `to`: visiting the previous
    // states cheapest first, the search stops once no predecessor can reach
    // the best sum (no finger cost is below -1), and skips one whose movement
    // alone already exceeds it. Ties keep the earliest state. The totals are
    // kept relative to the cheapest state, which changes no decision.
    void link(const Layer& from, Layer& to, std::vector<std::uint16_t>& pred, bool exhaustive) {
        order_.resize(from.size());
        for (std::size_t p = 0; p < order_.size(); ++p) order_[p] = {from.total[p], static_cast<std::uint32_t>(p)};
        std::sort(order_.begin(), order_.end());
        const Tick gap = to.event->tick - from.latestEnd;
        const double factor = gap >= kFreeMoveGap ? kFreeMoveFactor : 1;
        const SearchCost floor = (from.presses == 1 && to.presses == 1) ? fixed(-1) : 0;
        pred.resize(to.size());
        for (std::size_t s = 0; s < to.size(); ++s) {
            SearchCost best = kInfinite;
            std::size_t bestState = 0;
            for (const auto& [total, state] : order_) {
                const std::size_t p = state;
                SearchCost reach = total + floor;
                if (reach > best && !exhaustive) break;
                SearchCost move = moveCost(from, p, to, s, factor);
                if (reach + move > best && !exhaustive) continue;
                SearchCost value = total + move + fingerCost(from, p, to, s, gap);
                if (value < best || (value == best && p < bestState)) {
                    best = value;
                    bestState = p;
                }
            }
            to.total[s] = to.own[s] + best;
            pred[s] = static_cast<std::uint16_t>(bestState);
        }
        normalise(to);
    }

    void start(Layer& first) const {
        for (std::size_t s = 0; s < first.size(); ++s) {
            double centre = 0;
            for (std::size_t k = 0; k < first.counted; ++k) centre += std::abs(first.fingersOf(s)[k] - 3);
            first.total[s] = first.own[s] + fixed(0.1 * centre);
        }
        normalise(first);
    }

    static void normalise(Layer& layer) {
        if (layer.total.empty()) return;
        SearchCost least = *std::min_element(layer.total.begin(), layer.total.end());
        for (SearchCost& t : layer.total) t -= least;
    }

private:
    const FingeringWeights& weights_;
    std::vector<int> fingers_;
    std::vector<std::vector<int>> tables_;
    std::vector<std::pair<SearchCost, std::uint32_t>> order_;  // previous states by total, then index
    double direction_ = 1;
    double absSpan_ = 0;
};

// The choices of a state of an event: its index names the button choice and
// the finger choice.
void decode(const FingeringEvent& event, const EventShape& shape, std::size_t state, Search& search,
            std::span<PressChoice> out) {
    const int* selection = &search.fingerTable(shape.counted)[(state % shape.fingerChoices) * shape.counted];
    forEachChosenButton(event, shape.capped, state / shape.fingerChoices,
                        [&](std::size_t k, const PressButton& b, bool) {
                            out[k] = {b.button, selection[std::min<std::size_t>(k, shape.counted - 1)]};
                        });
}

std::uint64_t pack(std::int64_t high, std::int64_t low) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | static_cast<std::uint32_t>(low);
}

// Everything the search reads of an event, as words: two events with equal
// words are searched alike. Every packed value is an int, so packing loses
// nothing.
void appendKey(const FingeringEvent& event, bool tagged, std::vector<std::uint64_t>& out) {
    auto word = [&out](auto v) { out.push_back(static_cast<std::uint64_t>(v)); };
    auto button = [&](const PressButton& b) {
        if (tagged && b.tag != 0) {
            word(b.tag);
            return;
        }
        word(pack(b.button, b.row));
        word(pack(b.home, static_cast<int>(b.black) | static_cast<int>(b.thumbClass) << 1));
        word(std::bit_cast<std::uint64_t>(b.x));
        word(std::bit_cast<std::uint64_t>(b.y));
        word(std::bit_cast<std::uint64_t>(b.cost));
        word(reinterpret_cast<std::uintptr_t>(b.fingerCosts));
    };
    word(event.tick);
    word(event.presses.size());
    for (const EventPress& p : event.presses) {
        button(p.at);
        word(
            pack(p.pitch, static_cast<int>(p.written.has_value()) | static_cast<int>(p.lockedFinger.has_value()) << 1));
        word(pack(p.written.value_or(0), p.lockedFinger.value_or(0)));
        word(p.tick);
        word(p.end);
        word(p.options.size());
        for (const PressButton& o : p.options) button(o);
    }
}

class Keys {
public:
    Keys(const std::vector<FingeringEvent>& events, bool tagged) : ends_(events.size()) {
        words_.reserve(events.size() * 8);
        for (std::size_t e = 0; e < events.size(); ++e) {
            appendKey(events[e], tagged, words_);
            ends_[e] = words_.size();
        }
    }
    std::span<const std::uint64_t> operator[](std::size_t e) const { return words(e, e + 1); }
    // The keys of the events [first, last), one after another.
    std::span<const std::uint64_t> words(std::size_t first, std::size_t last) const {
        std::size_t begin = first == 0 ? 0 : ends_[first - 1];
        return {words_.data() + begin, ends_[last - 1] - begin};
    }

private:
    std::vector<std::uint64_t> words_;
    std::vector<std::size_t> ends_;
};

template <class T>
bool same(std::span<const T> a, std::span<const T> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

FingeringRun runSearch(const std::vector<FingeringEvent>& events, const std::vector<int>& fingers,
                       const FingeringWeights& weights, const SearchMemo* previous, bool exhaustive,
                       const Keyboard* keyboard) {
    FingeringRun run;
    run.choices = ChoiceTable(events);
    Search search(fingers, weights);
    if (events.empty() || !search.usable()) return run;

    const SearchMemo* old = previous && previous->weights() == weights && previous->fingers() == fingers &&
                                    previous->source() == keyboard && !exhaustive
                                ? previous
                                : nullptr;
    const Keys keys(events, keyboard != nullptr);
    const std::size_t n = events.size();
    const std::size_t m = old ? old->size() : 0;
    // The events both runs share at the start and at the end.
    std::size_t prefix = 0;
    std::size_t suffix = 0;
    if (old) {
        // A key says how many words it has, so keys equal one after another
        // are equal one by one: a whole chunk compares at once.
        SearchMemo::Reader earlier(*old);
        while (prefix < std::min(n, m)) {
            const MemoChunk& chunk = earlier.chunk(prefix);
            std::size_t count = chunk.size();
            if (earlier.first() == prefix && prefix + count <= n &&
                same(keys.words(prefix, prefix + count), chunk.keys()))
                prefix += count;
            else if (same(keys[prefix], earlier[prefix].key))
                ++prefix;
            else
                break;
        }
        while (suffix < std::min(n, m) - prefix) {
            const std::size_t j = m - 1 - suffix;
            const MemoChunk& chunk = earlier.chunk(j);
            std::size_t count = chunk.size();
            if (earlier.first() + count - 1 == j && suffix + count <= std::min(n, m) - prefix &&
                same(keys.words(n - suffix - count, n - suffix), chunk.keys()))
                suffix += count;
            else if (same(keys[n - 1 - suffix], earlier[j].key))
                ++suffix;
            else
                break;
        }
    }

    SearchMemo::Builder memo(weights, fingers, keyboard);
    if (old) memo.copy(*old, 0, prefix);
    Layer before;
    Layer current;
    if (prefix > 0) {
        search.build(events[prefix - 1], before);
        EventRecord record = (*old)[prefix - 1];
        for (std::size_t s = 0; s < record.states(); ++s) before.total[s] = record.total(s);
    }
    std::vector<std::uint16_t> predecessors;
    for (std::size_t e = prefix; e < n; ++e) {
        search.build(events[e], current);
        predecessors.clear();
        if (e == 0)
            search.start(current);
        else
            search.link(before, current, predecessors, exhaustive);
        EventShape shape{current.capped, static_cast<std::uint32_t>(current.fingerChoices),
                         static_cast<std::uint32_t>(current.counted)};
        memo.add(keys[e], shape, current.total, predecessors);
        // Past the last changed event, equal totals mean that the rest of
        // the earlier run holds unchanged.
        if (e >= n - suffix) {
            std::size_t j = e + m - n;
            if ((*old)[j].holds(current.total)) {
                memo.copy(*old, j + 1, m);
                break;
            }
        }
        std::swap(before, current);
    }
    run.memo = memo.finish();

    SearchMemo::Reader all(*run.memo);
    EventRecord last = all[n - 1];
    std::size_t state = 0;
    for (std::size_t s = 1; s < last.states(); ++s)
        if (last.total(s) < last.total(state)) state = s;
    // The walk back follows one chain of loads through memory that no cache
    // holds; each chunk's records are fetched ahead while the one after it
    // is walked, and each event's presses a few events ahead.
    const SearchMemo& done = *run.memo;
    constexpr std::size_t kAhead = 8;
    for (std::size_t c = done.chunkCount(); c-- > 0;) {
        if (c > 0) done.chunk(c - 1).prefetchWayBack();
        const MemoChunk& chunk = done.chunk(c);
        const std::size_t first = done.chunkStart(c);
        for (std::size_t i = chunk.size(); i-- > 0;) {
            const std::size_t e = first + i;
            if (e >= kAhead) __builtin_prefetch(events[e - kAhead].presses.data());
            decode(events[e], chunk.shape(i), state, search, run.choices[e]);
            if (e > 0) state = chunk.predecessor(i, state);
        }
    }
    return run;
}

}  // namespace

ChoiceTable::ChoiceTable(const std::vector<FingeringEvent>& events) : ends_(events.size()) {
    std::size_t end = 0;
    for (std::size_t e = 0; e < events.size(); ++e) ends_[e] = end += events[e].presses.size();
    all_.resize(end);
}

ChoiceTable::ChoiceTable(const std::vector<std::vector<PressChoice>>& nested) {
    for (const auto& event : nested) {
        all_.insert(all_.end(), event.begin(), event.end());
        ends_.push_back(all_.size());
    }
}

std::vector<std::vector<PressChoice>> ChoiceTable::nested() const {
    std::vector<std::vector<PressChoice>> out;
    for (std::size_t e = 0; e < size(); ++e) out.emplace_back((*this)[e].begin(), (*this)[e].end());
    return out;
}

std::vector<std::vector<PressChoice>> optimiseFingering(const std::vector<FingeringEvent>& events,
                                                        const std::vector<int>& fingers,
                                                        const FingeringWeights& weights, bool exhaustive) {
    return runSearch(events, fingers, weights, nullptr, exhaustive, nullptr).choices.nested();
}

FingeringRun optimiseFingering(const std::vector<FingeringEvent>& events, const std::vector<int>& fingers,
                               const FingeringWeights& weights, const SearchMemo* previous, const Keyboard* keyboard) {
    return runSearch(events, fingers, weights, previous, false, keyboard);
}

}  // namespace plivora
