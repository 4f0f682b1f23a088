#include "notation/beat_grid.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "notation/note_values.h"

namespace plivora {

namespace {

Tick offBy(Tick offset, Tick step) { return std::llabs(offset - roundToMultiple(offset, step)); }

// How far `offset` lies from the nearest of `steps` even points over `len`.
Tick offPoints(Tick offset, Tick len, Tick steps) {
    const TupletSpan span{0, len, 3, 2, steps};
    return std::llabs(offset - span.snap(offset));
}

// Finds one hand's tuplets bar by bar. A stretch is written in a tuplet when
// its onsets sit nearer the tuplet's grid than the straight one by a clear
// margin (more than a 48th of a beat in all) and at most half the straight
// grid's error; compound quadruplets, whose onsets lie on the straight grid
// as well, by the quarters of a beat they strike.
class TupletFinder {
public:
    TupletFinder(int ppq, Tick straight, const std::vector<Tick>& onsets, std::vector<TupletSpan>& out)
        : q_(ppq), straight_(straight), margin_(ppq / 48), onsets_(onsets), out_(out) {}

    void bar(const Bar& bar) {
        const std::size_t first = out_.size();
        if (bar.den == 4 || bar.den == 2) {
            for (Tick start = bar.tick; start + q_ <= bar.end; start += q_) quarterBeat(start);
            // Two beats of triplets with a note across the beat between are a half's triplet.
            mergePairs(first, q_, [&](Tick start) { return (start - bar.tick) % (2 * q_) == 0; });
        } else if (bar.den == 8) {
            const Tick eighth = q_ / 2;
            if (thirds())
                for (Tick start = bar.tick; start + eighth <= bar.end; start += eighth) eighthTriplet(start);
            const bool compound = bar.num % 3 == 0 && bar.num >= 6;
            const Tick beat = 3 * eighth;
            // Triplets of a quarter, within one beat.
            mergePairs(first, eighth, [&](Tick start) {
                return compound ? (start - bar.tick) / beat == (start + 2 * eighth - 1 - bar.tick) / beat
                                : (start - bar.tick) % q_ == 0;
            });
            if (compound && q_ % 8 == 0)
                for (Tick start = bar.tick; start + beat <= bar.end; start += beat) quadruplet(first, start, beat);
        }
        std::sort(out_.begin() + static_cast<std::ptrdiff_t>(first), out_.end(),
                  [](const TupletSpan& a, const TupletSpan& b) { return a.start < b.start; });
    }

private:
    struct Fit {
        Tick straight = 0;
        Tick tuplet = 0;
        int count = 0;
    };

    bool thirds() const { return q_ % 6 == 0 && q_ >= 24; }

    std::vector<Tick>::const_iterator from(Tick tick) const {
        return std::lower_bound(onsets_.begin(), onsets_.end(), tick);
    }

    // Every note's onset counts towards the errors, but the notes of a chord
    // are one onset: a single chord off the beat is no evidence of a tuplet,
    // however many notes it has.
    Fit fit(Tick start, Tick len, Tick steps) const {
        Fit f;
        std::optional<Tick> last;
        for (auto it = from(start); it != onsets_.end() && *it < start + len; ++it) {
            f.straight += offBy(*it - start, straight_);
            f.tuplet += offPoints(*it - start, len, steps);
            if (last && *it - *last <= margin_) continue;
            last = *it;
            ++f.count;
        }
        return f;
    }

    bool better(const Fit& f, int minCount) const {
        return f.count >= minCount && f.straight - f.tuplet > margin_ && 2 * f.tuplet <= f.straight;
    }

    // Every onset of [start, start + len) within the margin of the grid: a
    // rarer tuplet is written only where the notes keep to it, not for a
    // piece played ahead of or behind the beat throughout.
    bool onGrid(Tick start, Tick len, Tick steps) const {
        for (auto it = from(start); it != onsets_.end() && *it < start + len; ++it)
            if (offPoints(*it - start, len, steps) > margin_) return false;
        return true;
    }

    bool struckNear(Tick tick) const {
        auto it = from(tick - margin_);
        return it != onsets_.end() && *it <= tick + margin_;
    }

    // A quarter-note beat: quintuplets, septuplets, triplets of the beat or
    // of one of its halves.
    void quarterBeat(Tick start) {
        const Tick sixth = q_ / 6;
        const Fit three = thirds() ? fit(start, q_, 6) : Fit{};
        for (int n : {5, 7}) {
            if (q_ < 4 * n) continue;
            const Fit rare = fit(start, q_, n);
            const bool beatsThirds =
                !thirds() || (three.tuplet - rare.tuplet > margin_ && 2 * rare.tuplet <= three.tuplet);
            if (better(rare, 3) && beatsThirds && onGrid(start, q_, n)) {
                out_.push_back({start, q_, n, 4, n});
                return;
            }
        }
        if (!thirds()) return;
        // A note held on from a beat of triplets is evidence enough with one onset.
        const bool heldOn = !out_.empty() && out_.back().end() == start && out_.back().len == q_ &&
                            out_.back().actual == 3 && !struckNear(start);
        if (better(three, heldOn ? 1 : 2)) {
            std::array<bool, 7> struck{};
            for (auto it = from(start); it != onsets_.end() && *it < start + q_; ++it)
                struck[static_cast<std::size_t>(roundToMultiple(*it - start, sixth) / sixth)] = true;
            const bool firstHalf = struck[1] || struck[2], secondHalf = struck[4] || struck[5];
            if (std::all_of(struck.begin(), struck.begin() + 6, [](bool s) { return s; }))
                out_.push_back({start, q_, 6, 4, 6});
            else if (struck[3] && firstHalf != secondHalf)
                // A note starts on the middle of the beat: only one half is in triplets.
                out_.push_back({firstHalf ? start : start + q_ / 2, q_ / 2, 3, 2, 3});
            else
                out_.push_back({start, q_, 3, 2, 6});
            return;
        }
        // The other half straight.
        for (Tick half : {start, start + q_ / 2})
            if (better(fit(half, q_ / 2, 3), 2)) out_.push_back({half, q_ / 2, 3, 2, 3});
    }

    void eighthTriplet(Tick start) {
        if (better(fit(start, q_ / 2, 3), 1)) out_.push_back({start, q_ / 2, 3, 2, 3});
    }

    // Neighbouring triplets of `len` with no onset where they meet become one of twice the length.
    template <class Aligned>
    void mergePairs(std::size_t first, Tick len, Aligned aligned) {
        std::vector<TupletSpan> merged;
        for (std::size_t i = first; i < out_.size(); ++i) {
            const TupletSpan& a = out_[i];
            if (i + 1 < out_.size()) {
                const TupletSpan& b = out_[i + 1];
                const bool pair = a.len == len && b.len == len && a.actual == 3 && a.normal == 2 && b.actual == 3 &&
                                  b.normal == 2 && a.end() == b.start && aligned(a.start);
                if (pair && !struckNear(b.start)) {
                    merged.push_back({a.start, 2 * len, 3, 2, 2 * a.steps});
                    ++i;
                    continue;
                }
            }
            merged.push_back(a);
        }
        out_.resize(first);
        out_.insert(out_.end(), merged.begin(), merged.end());
    }

    // A dotted-quarter beat struck on its quarters and off the eighths: a
    // quadruplet. One struck only on its halves stays in dotted eighths, the
    // common writing of that rhythm, which needs no tuplet.
    void quadruplet(std::size_t first, Tick start, Tick beat) {
        for (std::size_t i = first; i < out_.size(); ++i)
            if (out_[i].start < start + beat && start < out_[i].end()) return;
        const Tick quarter = beat / 4;
        int count = 0;
        bool quarters = false;
        std::optional<Tick> last;
        for (auto it = from(start); it != onsets_.end() && *it < start + beat; ++it) {
            const Tick offset = *it - start;
            if (offBy(offset, quarter) > margin_) return;
            if (last && *it - *last <= margin_) continue;
            last = *it;
            ++count;
            const Tick index = roundToMultiple(offset, quarter) / quarter;
            quarters |= index == 1 || index == 3;
        }
        if (count < 2 || !quarters) return;
        out_.push_back({start, beat, 4, 6, 4});
    }

    Tick q_;
    Tick straight_;
    Tick margin_;
    const std::vector<Tick>& onsets_;
    std::vector<TupletSpan>& out_;
};

}  // namespace

BeatGrid::BeatGrid(int ppq) : ppq_(std::max(1, ppq)), straight_(gridOf(ppq_)) {}

BeatGrid BeatGrid::choose(int ppq, const std::vector<Bar>& bars, const std::vector<Tick>& onsets,
                          std::vector<WrittenTuplet> written) {
    BeatGrid grid(ppq);
    if (grid.ppq_ < 20) return grid;
    grid.addWritten(bars, onsets, std::move(written));
    if (onsets.empty()) return grid;
    std::vector<TupletSpan> found;
    TupletFinder finder(grid.ppq_, grid.straight_, onsets, found);
    for (const Bar& bar : bars) finder.bar(bar);
    if (grid.tuplets_.empty()) {
        grid.tuplets_ = std::move(found);
        return grid;
    }
    // Where the file wrote a tuplet, its writing stands.
    const std::vector<TupletSpan> kept = grid.tuplets_;
    for (const TupletSpan& f : found) {
        auto after = std::lower_bound(kept.begin(), kept.end(), f.end(),
                                      [](const TupletSpan& k, Tick t) { return k.start < t; });
        if (after == kept.begin() || std::prev(after)->end() <= f.start) grid.tuplets_.push_back(f);
    }
    std::sort(grid.tuplets_.begin(), grid.tuplets_.end(),
              [](const TupletSpan& a, const TupletSpan& b) { return a.start < b.start; });
    return grid;
}

// A written tuplet stands where it lies within one bar, overlaps none kept
// before it (of nested ones, the outer), and its notes start on its grid:
// the ratio's own notes, or halves or quarters of them.
void BeatGrid::addWritten(const std::vector<Bar>& bars, const std::vector<Tick>& onsets,
                          std::vector<WrittenTuplet> written) {
    std::sort(written.begin(), written.end(), [](const WrittenTuplet& a, const WrittenTuplet& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.dur > b.dur;
    });
    written.erase(std::unique(written.begin(), written.end()), written.end());
    const Tick margin = std::max(1, ppq_ / 48);
    for (const WrittenTuplet& w : written) {
        // Its ends lie on the straight grid, however a file rounded its notes
        // (three triplet eighths of 319 ticks).
        const Tick start = roundToMultiple(w.tick, straight_), end = roundToMultiple(w.tick + w.dur, straight_);
        if (w.actual < 1 || w.normal < 1 || w.actual == w.normal || end <= start) continue;
        if (!tuplets_.empty() && tuplets_.back().end() > start) continue;
        auto bar = std::upper_bound(bars.begin(), bars.end(), start, [](Tick t, const Bar& b) { return t < b.tick; });
        if (bar == bars.begin() || end > std::prev(bar)->end) continue;
        for (Tick split : {1, 2, 4}) {
            const TupletSpan span{start, end - start, w.actual, w.normal, w.actual * split};
            if (span.len < span.steps) break;
            auto first = std::lower_bound(onsets.begin(), onsets.end(), span.start);
            auto last = std::lower_bound(first, onsets.end(), span.end());
            if (std::all_of(first, last, [&](Tick t) { return std::llabs(span.snap(t) - t) <= margin; })) {
                tuplets_.push_back(span);
                break;
            }
        }
    }
}

const TupletSpan* BeatGrid::tupletAt(Tick tick) const {
    auto it = std::upper_bound(tuplets_.begin(), tuplets_.end(), tick,
                               [](Tick t, const TupletSpan& s) { return t < s.start; });
    if (it == tuplets_.begin()) return nullptr;
    const TupletSpan& span = *std::prev(it);
    return tick < span.end() ? &span : nullptr;
}

const TupletSpan* BeatGrid::nextTuplet(Tick tick) const {
    auto it = std::upper_bound(tuplets_.begin(), tuplets_.end(), tick,
                               [](Tick t, const TupletSpan& s) { return t < s.start; });
    return it == tuplets_.end() ? nullptr : &*it;
}

Tick BeatGrid::step(Tick tick) const {
    const TupletSpan* span = tupletAt(tick);
    return span ? span->unit() : straight_;
}

Tick BeatGrid::snap(Tick tick) const {
    if (const TupletSpan* span = tupletAt(tick)) return span->snap(tick);
    const Tick straight = roundToMultiple(tick, straight_);
    // Rounding may reach into a tuplet only at its start, a point of both grids.
    if (const TupletSpan* span = tupletAt(straight); span && span->start != straight) return span->snap(straight);
    return straight;
}

}  // namespace plivora
