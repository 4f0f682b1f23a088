/*
 * Builds a tempo list in which the span of each fermata runs at half speed. Events are reduced to
 * one per tick, then the fermatas are applied in tick order over a fixed set of positions: half
 * the current tempo at the start, entries inside the span halved, and the earlier tempo restored
 * at the end. Halvings are kept as counts over ranges and worked out only when a tempo is read, so
 * a long fermata over many entries costs no more than a short one.
 */
#include "import/notated/fermata_tempo.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace plivora {

namespace {

// Counts of halvings added over ranges of positions, read at one position.
class RangeCounts {
public:
    // A binary indexed tree over differences. It counts from one, so slot 0 stays unused and
    // position p lives at p + 1.
    explicit RangeCounts(std::size_t size) : tree_(size + 1, 0) {}
    // Adds one to every position in [from, to).
    void addOne(std::size_t from, std::size_t to) {
        // Happens for a fermata with no position between its start and its end.
        if (from >= to) return;
        add(from, 1);
        add(to, -1);
    }
    long long at(std::size_t position) const {
        long long sum = 0;
        // Each step removes the lowest set bit. Position 5 starts at 6 and sums slots 6 and 4,
        // which together cover positions 0 to 5.
        for (std::size_t i = position + 1; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }

private:
    void add(std::size_t position, long long delta) {
        // Climbs by the lowest set bit through the slots whose sums include this position: 1, 2,
        // 4, 8 for position 0.
        for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
    }
    std::vector<long long> tree_;
};

// The tempo list while fermatas are applied in tick order. Positions are
// the ticks that can ever hold an entry; halving a range is one range add.
class TempoList {
public:
    explicit TempoList(std::vector<Tick> ticks)
        : ticks_(std::move(ticks)), counts_(ticks_.size()), base_(ticks_.size()), stamp_(ticks_.size()) {}

    // Exact only for ticks in the list, which is why the start and end of each fermata are
    // collected beforehand.
    std::size_t position(Tick tick) const {
        return static_cast<std::size_t>(std::lower_bound(ticks_.begin(), ticks_.end(), tick) - ticks_.begin());
    }
    bool has(std::size_t p) const { return present_.count(p) > 0; }

    void set(std::size_t p, double bpm) {
        present_.insert(p);
        base_[p] = bpm;
        // Remembers the halvings counted so far, so that only later ones slow this entry.
        stamp_[p] = counts_.at(p);
    }
    double value(std::size_t p) const {
        // The exponent is minus the halvings since the entry was set: 120 stamped at 1 and read at
        // a count of 3 gives 120 / 4 = 30. The bound keeps the cast to int in range, and a tempo
        // that small is zero anyway.
        return std::ldexp(base_[p], static_cast<int>(std::max<long long>(-100000, stamp_[p] - counts_.at(p))));
    }
    // The tempo in force at the position: the last entry at or before it,
    // else the first entry.
    double tempoAt(std::size_t p) const {
        // Needs at least one entry to be present.
        auto it = present_.upper_bound(p);
        if (it == present_.begin()) return value(*present_.begin());
        return value(*std::prev(it));
    }
    // Both ends are left out: the start gets its own new tempo, and the end is where normal speed
    // returns.
    void halveBetween(std::size_t from, std::size_t to) { counts_.addOne(from + 1, to); }

    std::vector<TempoPoint> entries() const {
        std::vector<TempoPoint> out;
        for (std::size_t p : present_) out.push_back({ticks_[p], std::max(kMinFermataBpm, value(p))});
        return out;
    }

private:
    std::vector<Tick> ticks_;
    RangeCounts counts_;
    std::vector<double> base_;
    std::vector<long long> stamp_;
    std::set<std::size_t> present_;
};

}  // namespace

std::vector<TempoPoint> tempoWithFermatas(std::vector<TempoPoint> events, std::vector<Fermata> fermatas) {
    // A stable sort keeps events of one tick in their given order, so the last one given replaces
    // the others below.
    std::stable_sort(events.begin(), events.end(),
                     [](const TempoPoint& a, const TempoPoint& b) { return a.tick < b.tick; });
    std::vector<TempoPoint> tempo;
    for (const TempoPoint& e : events) {
        if (!tempo.empty() && tempo.back().tick == e.tick)
            tempo.back() = e;
        else
            tempo.push_back(e);
    }
    std::erase_if(fermatas, [](const Fermata& f) { return f.dur <= 0; });
    if (fermatas.empty()) return tempo;
    // A fermata needs a tempo to halve, while a list without fermatas may stay empty.
    if (tempo.empty()) tempo.push_back({0, kDefaultFermataBpm});

    // One fermata per tick, the longest.
    std::sort(fermatas.begin(), fermatas.end(),
              [](const Fermata& a, const Fermata& b) { return a.tick != b.tick ? a.tick < b.tick : a.dur > b.dur; });
    fermatas.erase(std::unique(fermatas.begin(), fermatas.end(),
                               [](const Fermata& a, const Fermata& b) { return a.tick == b.tick; }),
                   fermatas.end());

    std::vector<Tick> ticks;
    for (const TempoPoint& t : tempo) ticks.push_back(t.tick);
    for (const Fermata& f : fermatas) {
        ticks.push_back(f.tick);
        ticks.push_back(f.tick + f.dur);
    }
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());

    TempoList list(ticks);
    for (const TempoPoint& t : tempo) list.set(list.position(t.tick), t.bpm);
    for (const Fermata& f : fermatas) {
        std::size_t start = list.position(f.tick);
        std::size_t end = list.position(f.tick + f.dur);
        // Both tempos are read before anything changes. With 120 throughout and a fermata from 960
        // to 1920, this gives 60 at 960 and 120 again at 1920.
        double atStart = list.tempoAt(start);
        double atEnd = list.tempoAt(end);
        list.halveBetween(start, end);
        list.set(start, atStart / kFermataSlowing);
        // A tempo already at the end stands. Overlaps multiply: at 120, fermatas over 0-1920 and
        // 960-2880 give 60 at 0, 30 at 960, 60 at 1920 and 120 at 2880.
        if (!list.has(end)) list.set(end, atEnd);
    }
    return list.entries();
}

}  // namespace plivora
