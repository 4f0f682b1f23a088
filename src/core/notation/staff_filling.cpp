#include <algorithm>

#include "notation/notation_steps.h"
#include "notation/note_values.h"

namespace plivora::notation_steps {

void regulariseChordEnds(std::vector<Chord>& chords, const BeatGrid& grid, bool legato) {
    const int ppq = grid.ppq();
    for (std::size_t i = 0; i < chords.size(); ++i) {
        Chord& c = chords[i];
        if (!legato) {
            // Already on the grid: only never into the voice's next chord.
            if (i + 1 < chords.size()) c.end = std::min(c.end, chords[i + 1].start);
            continue;
        }
        if (i + 1 < chords.size()) {
            const Tick next = chords[i + 1].start;
            const Tick gap = next - c.end;
            // A gap below a sixteenth (or an overlap), or a short gap after a
            // chord that covers three quarters of the way, is legato.
            bool covers = 4 * (c.end - c.start) >= 3 * (next - c.start);
            if (4 * gap < ppq || (covers && 2 * gap <= ppq)) {
                c.end = next;
                continue;
            }
        }
        const Tick length = c.end - c.start;
        const Tick quantum = std::max<Tick>(1, 2 * length >= ppq ? ppq / 4 : ppq / 8);
        c.end = c.start + std::max(quantum, roundToMultiple(length, quantum));
        // Where the end or the start lies in a tuplet, on that tuplet's grid.
        if (grid.anyTuplets()) {
            if (grid.tupletAt(c.start) && !grid.tupletAt(c.end))
                c.end = c.start + std::max(grid.step(c.start), roundToMultiple(length, grid.step(c.start)));
            c.end = std::max(c.start + grid.step(c.start), grid.snap(c.end));
        }
    }
}

namespace {

class StaffFiller {
public:
    StaffFiller(Hand hand, const std::vector<Bar>& bars, const std::vector<NotationEvent>& events, const BeatGrid& grid,
                std::size_t expected, int voice = 0)
        : hand_(hand), voice_(voice), bars_(bars), events_(events), grid_(grid), ppq_(grid.ppq()), cursor_(bars) {
        out_.reserve(expected);
    }

    // Writes [from, to) bar by bar: a rest over a whole bar is one whole-bar
    // rest, everything else goes through the value table.
    void fill(Tick from, Tick to, Chord* chord) {
        from = std::max(from, bars_.front().tick);
        if (to <= from) return;
        const std::size_t first = out_.size();
        for (std::size_t b = cursor_.at(from); b < bars_.size() && from < to; ++b) {
            const Bar& bar = bars_[b];
            const Tick end = std::min(to, bar.end);
            if (end <= from) continue;
            if (!chord && from == bar.tick && end == bar.end) {
                NoteSegment rest = segment(from, end - from, 4, 0, true);
                rest.wholeBar = true;
                out_.push_back(std::move(rest));
            } else {
                pieces_.clear();
                splitBeats(from, end, bar, chord == nullptr);
                for (const ValuePiece& p : pieces_) {
                    out_.push_back(segment(p.tick, p.len, p.value, p.dots, chord == nullptr));
                    if (p.tuplet()) out_.back().tuplet = TupletMark{p.actual, p.normal, false, false};
                }
            }
            from = end;
        }
        if (chord && out_.size() > first) giveHeads(first, *chord);
    }

    // The segments, each tuplet's first and last marked as such.
    std::vector<NoteSegment> take() {
        auto sameTuplet = [&](std::size_t a, std::size_t b) {
            return out_[a].tuplet && out_[b].tuplet && grid_.tupletAt(out_[a].tick) == grid_.tupletAt(out_[b].tick);
        };
        for (std::size_t i = 0; i < out_.size(); ++i) {
            if (!out_[i].tuplet) continue;
            out_[i].tuplet->start = i == 0 || !sameTuplet(i - 1, i);
            out_[i].tuplet->stop = i + 1 == out_.size() || !sameTuplet(i, i + 1);
        }
        return std::move(out_);
    }

private:
    // Splits [from, end) of the bar into values: tuplets into their written
    // values, the stretches between through the value table.
    void splitBeats(Tick from, Tick end, const Bar& bar, bool rest) {
        Tick pos = from;
        while (pos < end) {
            if (const TupletSpan* span = grid_.tupletAt(pos)) {
                const Tick stop = std::min(end, span->end());
                // A whole tuplet held or silent is its plain value.
                if (pos == span->start && stop == span->end())
                    splitIntoValues(pos, stop, bar.tick, bar.end, rest, ppq_, pieces_);
                else
                    splitTupletValues(pos, stop, span->start, span->actual, span->normal, rest, ppq_, pieces_);
                pos = stop;
                continue;
            }
            // Up to the next tuplet, if one starts before the end.
            const TupletSpan* next = grid_.nextTuplet(pos);
            const Tick stop = next && next->start < end ? next->start : end;
            splitIntoValues(pos, stop, bar.tick, bar.end, rest, ppq_, pieces_);
            pos = stop;
        }
    }

    NoteSegment segment(Tick tick, Tick len, double value, int dots, bool rest) const {
        NoteSegment s;
        s.hand = hand_;
        s.tick = tick;
        s.len = len;
        s.value = value;
        s.dots = dots;
        s.rest = rest;
        s.voice = voice_;
        return s;
    }

    // Every piece holds the chord's heads, tied on but in the last piece, which
    // takes the chord's own; the first carries the articulations.
    void giveHeads(std::size_t first, Chord& chord) {
        for (std::size_t i = first; i + 1 < out_.size(); ++i) {
            out_[i].heads = chord.heads;
            for (NoteHead& h : out_[i].heads) h.tieToNext = true;
        }
        out_.back().heads = std::move(chord.heads);
        std::vector<Articulation>& marks = out_[first].articulations;
        for (std::size_t e : chord.articulated)
            for (Articulation a : events_[e].articulations)
                if (std::find(marks.begin(), marks.end(), a) == marks.end()) marks.push_back(a);
    }

    Hand hand_;
    int voice_ = 0;
    const std::vector<Bar>& bars_;
    const std::vector<NotationEvent>& events_;
    const BeatGrid& grid_;
    int ppq_;
    BarCursor cursor_;
    std::vector<NoteSegment> out_;
    std::vector<ValuePiece> pieces_;
};

}  // namespace

std::vector<NoteSegment> fillStaff(Hand hand, std::vector<Chord>& chords, const std::vector<Bar>& bars,
                                   const std::vector<NotationEvent>& events, const BeatGrid& grid) {
    StaffFiller filler(hand, bars, events, grid, 2 * chords.size() + 8);
    const Tick last = bars.back().end;
    Tick pos = bars.front().tick;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        Chord& c = chords[i];
        if (c.start >= last) break;
        if (c.start > pos) filler.fill(pos, c.start, nullptr);
        Tick to = std::min(c.end, last);
        if (i + 1 < chords.size()) to = std::min(to, chords[i + 1].start);
        filler.fill(c.start, to, &c);
        pos = std::max(pos, to);
    }
    // Rests to the end of the score, so a hand that is silent, or silent at
    // the end, still has a rest in every bar of its staff.
    filler.fill(pos, last, nullptr);
    return filler.take();
}

std::vector<NoteSegment> fillVoice(Hand hand, int voice, std::vector<Chord>& chords, const std::vector<Bar>& bars,
                                   const std::vector<NotationEvent>& events, const BeatGrid& grid) {
    StaffFiller filler(hand, bars, events, grid, 2 * chords.size() + 2, voice);
    const Tick last = bars.back().end;
    auto barStart = [&](Tick tick) { return bars[barIndexAt(bars, tick)].tick; };
    auto barEnd = [&](Tick tick) { return bars[barIndexAt(bars, tick)].end; };
    // Rests from `from` to the end of its bar, unless a bar starts there.
    auto restOfBar = [&](Tick from, Tick limit) {
        if (from >= limit || barStart(from) == from) return from;
        const Tick to = std::min(limit, barEnd(from));
        filler.fill(from, to, nullptr);
        return to;
    };
    Tick pos = chords.empty() ? last : barStart(chords.front().start);
    for (std::size_t i = 0; i < chords.size(); ++i) {
        Chord& c = chords[i];
        if (c.start >= last) break;
        if (c.start > pos) {
            // The rest of the bar the voice paused in, and the start of the
            // bar it comes back in; the bars between are left to the others.
            pos = restOfBar(pos, c.start);
            const Tick from = std::max(pos, barStart(c.start));
            if (from < c.start) filler.fill(from, c.start, nullptr);
        }
        Tick to = std::min(c.end, last);
        if (i + 1 < chords.size()) to = std::min(to, chords[i + 1].start);
        filler.fill(c.start, to, &c);
        pos = std::max(pos, to);
    }
    if (pos < last) restOfBar(pos, last);
    return filler.take();
}

}  // namespace plivora::notation_steps
