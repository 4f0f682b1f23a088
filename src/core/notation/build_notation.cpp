#include "notation/build_notation.h"

#include <algorithm>

#include "notation/key_spelling.h"
#include "notation/notation_steps.h"
#include "notation/note_values.h"
#include "notation/score_metrics.h"
#include "project/bars.h"

namespace plivora {

namespace {

using notation_steps::Chord;
using notation_steps::Struck;

// In tick order, 4/4 when there is none, and in force from tick 0.
std::vector<TimeSignature> normalisedSignatures(const std::vector<TimeSignature>& given) {
    std::vector<TimeSignature> sigs = given;
    std::stable_sort(sigs.begin(), sigs.end(),
                     [](const TimeSignature& a, const TimeSignature& b) { return a.tick < b.tick; });
    if (sigs.empty()) sigs.push_back({0, 4, 4});
    if (sigs.front().tick > 0) sigs.insert(sigs.begin(), TimeSignature{0, sigs.front().num, sigs.front().den});
    return sigs;
}

template <class T>
std::vector<T> sortedByTick(std::vector<T> list) {
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.tick < b.tick; });
    return list;
}

// The project's keys as they can be written (a key beyond seven signs as its
// enharmonic twin, a number that names no key left out), or, without any,
// one detected from every pitch, at tick 0.
std::vector<KeySignature> keysOf(const std::vector<KeySignature>& given, const std::vector<WeightedPitches>& pitches) {
    std::vector<KeySignature> keys;
    for (const KeySignature& k : sortedByTick(given))
        if (std::optional<int> fifths = writtenFifths(k.fifths)) keys.push_back({k.tick, *fifths});
    if (keys.empty()) keys.push_back({0, detectKey(pitches)});
    return keys;
}

// The time each pitch class sounds, as key detection weighs it, summed up
// front: one item per class instead of one per event.
class PitchClassTime {
public:
    void add(const std::vector<int>& pitches, Tick dur) {
        for (int p : pitches) ticks_[static_cast<std::size_t>(pitchClass(p))] += static_cast<double>(dur);
    }
    std::vector<WeightedPitches> items() const {
        std::vector<WeightedPitches> out;
        for (int pc = 0; pc < 12; ++pc) {
            double total = std::min(ticks_[static_cast<std::size_t>(pc)], 9e18);
            if (total > 0) out.push_back({{pc}, static_cast<Tick>(total)});
        }
        return out;
    }

private:
    std::array<double, 12> ticks_{};
};

// Events in tick order become the notation's events, grace groups (events
// shorter than ppq / 12 struck with a longer note) and each hand's notes to
// write; returns the key-detection input.
std::vector<WeightedPitches> gather(std::vector<NotationInput>& inputs, Notation& n,
                                    std::array<std::vector<Struck>, 2>& struck, const std::array<BeatGrid, 2>& grids) {
    // Sorting (tick, index) pairs keeps equal ticks in input order and reads
    // no more than the pairs themselves.
    std::vector<std::pair<Tick, std::size_t>> order(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) order[i] = {inputs[i].tick, i};
    if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
    PitchClassTime weighted;
    n.events.reserve(inputs.size());
    for (auto& list : struck) list.reserve(inputs.size() / 2 + 1);
    // Where each hand's notes of a written length start: a grace note needs
    // one to stand before.
    std::array<std::vector<Tick>, 2> mainTicks;
    for (const auto& [tick, k] : order)
        if (!inputs[k].pitches.empty() && std::max<Tick>(1, inputs[k].dur) * 12 >= n.ppq) {
            const std::size_t h = handIndex(inputs[k].hand);
            mainTicks[h].push_back(grids[h].snap(tick));
        }
    auto graceBefore = [&](std::size_t h, Tick at) {
        auto it = std::lower_bound(mainTicks[h].begin(), mainTicks[h].end(), at);
        return it != mainTicks[h].end() && *it <= at + grids[h].step(at);
    };
    for (const auto& [tick, k] : order) {
        NotationInput& in = inputs[k];
        const Tick dur = std::max<Tick>(1, in.dur);
        const std::size_t index = n.events.size();
        n.events.push_back({in.id, in.hand, in.tick, in.tick + dur, in.finger, in.row,
                            in.pitches.size() == 1 ? in.alter : std::nullopt, std::move(in.articulations)});
        weighted.add(in.pitches, dur);
        if (in.pitches.empty()) continue;
        const std::size_t h = handIndex(in.hand);
        if (in.graceBefore) {
            auto& graces = n.graces[h];
            const Tick before = grids[h].snap(*in.graceBefore);
            // Each written grace is its own group: several play one after another.
            graces.push_back({in.hand, before, {}, in.graceSlash, 0, 0, in.graceOf});
            for (int p : in.pitches) graces.back().heads.push_back({p, 0, 0, std::nullopt, index, false});
            continue;
        }
        const BeatGrid& grid = grids[h];
        const Tick at = grid.snap(in.tick);
        // Shorter than a grid step: a grace before the note it leads into
        // (on this grid step or the next), else a note of one grid step, so
        // that a reader has a note to hang it on.
        if (dur * 12 < n.ppq && graceBefore(h, at)) {
            auto& graces = n.graces[h];
            if (graces.empty() || graces.back().tick != at)
                graces.push_back({in.hand, at, {}, true, 0, 0, std::nullopt});
            for (int p : in.pitches) {
                NoteHead head;
                head.pitch = p;
                head.event = index;
                graces.back().heads.push_back(head);
            }
            continue;
        }
        const Tick end = std::max(grid.snap(in.tick + dur), at + grid.step(at));
        struck[h].push_back(
            {in.tick, in.tick + dur, at, end, index, &in.pitches, in.pitches.size() == 1 ? in.pitches.front() : -1});
    }
    // Written graces stand at their main note's tick, which may come before
    // a short note played earlier.
    for (auto& graces : n.graces) {
        std::stable_sort(graces.begin(), graces.end(),
                         [](const GraceGroup& a, const GraceGroup& b) { return a.tick < b.tick; });
        for (std::size_t i = graces.size(); i-- > 0;)
            graces[i].fromMain =
                i + 1 < graces.size() && graces[i + 1].tick == graces[i].tick ? graces[i + 1].fromMain + 1 : 0;
    }
    return weighted.items();
}

// A note struck again on the grid position of a longer one of its pitch
// goes before it as a grace note, in tick order with the others.
void addGrace(std::vector<GraceGroup>& graces, Hand hand, const Struck& note) {
    auto it =
        std::lower_bound(graces.begin(), graces.end(), note.at, [](const GraceGroup& g, Tick t) { return g.tick < t; });
    if (it == graces.end() || it->tick != note.at)
        it = graces.insert(it, GraceGroup{hand, note.at, {}, true, 0, 0, std::nullopt});
    for (int p : *note.pitches) {
        NoteHead head;
        head.pitch = p;
        head.event = note.event;
        it->heads.push_back(head);
    }
}

// Notes struck within this many ticks of each other sound as one chord: a
// sixty-fourth, or some 35 ms of a hand's spread at the opening tempo, but
// always under a thirty-second, which is written apart.
Tick strumWindow(const std::vector<TempoPoint>& tempo, int ppq) {
    const double bpm = tempo.empty() ? 120.0 : std::clamp(tempo.front().bpm, 10.0, 1000.0);
    const Tick spread = static_cast<Tick>(0.035 * bpm / 60.0 * ppq);
    return std::clamp<Tick>(spread, std::max<Tick>(1, ppq / 16), std::max<Tick>(1, gridOf(ppq) - 1));
}

Tick latestEnd(const std::vector<NotationInput>& inputs) {
    Tick end = 0;
    for (const NotationInput& in : inputs) end = std::max(end, in.tick + std::max<Tick>(1, in.dur));
    return end;
}

// Each hand's grid, from the onsets of the notes it writes at their length.
std::array<BeatGrid, 2> beatGrids(const std::vector<NotationInput>& inputs, const std::vector<Bar>& bars, int ppq) {
    std::array<std::vector<Tick>, 2> onsets;
    std::array<std::vector<WrittenTuplet>, 2> written;
    for (const NotationInput& in : inputs) {
        if (in.pitches.empty() || in.graceBefore) continue;
        onsets[handIndex(in.hand)].push_back(in.tick);
        if (in.tuplet) written[handIndex(in.hand)].push_back(*in.tuplet);
    }
    for (auto& list : onsets) std::sort(list.begin(), list.end());
    return {BeatGrid::choose(ppq, bars, onsets[0], written[0]), BeatGrid::choose(ppq, bars, onsets[1], written[1])};
}

}  // namespace

std::vector<Bar> buildBars(const std::vector<TimeSignature>& timeSignatures, int ppq, Tick endTick) {
    const std::vector<TimeSignature> sigs = normalisedSignatures(timeSignatures);
    const Tick whole = 4 * static_cast<Tick>(std::max(1, ppq));
    std::vector<Bar> bars;
    Tick wholes = 0;
    for (std::size_t i = 0; i < sigs.size(); ++i) {
        const TimeSignature& ts = sigs[i];
        const Tick length = barLength(ppq, ts);
        const bool last = i + 1 == sigs.size();
        const Tick limit = last ? std::max(endTick, ts.tick + 1) : sigs[i + 1].tick;
        for (Tick t = ts.tick; t < limit; t += length) {
            wholes += std::max<Tick>(1, ceilDiv(length, whole));
            if (wholes > kMaxNotationWholes && !bars.empty()) return bars;
            bars.push_back(
                {t, last ? t + length : std::min(t + length, limit), std::max(1, ts.num), std::max(1, ts.den)});
        }
    }
    return bars;
}

std::size_t barIndexAt(const std::vector<Bar>& bars, Tick tick) {
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, lastAtOrBefore(bars, tick)));
}

namespace {

// A first bar in a metre of its own, shorter than the one that follows: a
// pickup, which scores write in the following metre.
bool isUpbeat(const std::vector<Bar>& bars, int ppq) {
    if (bars.size() < 2) return false;
    const Bar& first = bars[0];
    const Bar& next = bars[1];
    const bool ownMetre = first.num != next.num || first.den != next.den;
    const Tick nextLength = static_cast<Tick>(next.num) * 4 * ppq / std::max(1, next.den);
    return ownMetre && first.end - first.tick < nextLength && next.end - next.tick == nextLength;
}

}  // namespace

int barNumberOf(const Notation& n, std::size_t barIndex) { return static_cast<int>(barIndex) + (n.upbeat ? 0 : 1); }

std::pair<int, int> writtenMetre(const Notation& n, std::size_t barIndex) {
    if (n.upbeat && barIndex == 0 && n.bars.size() > 1) return {n.bars[1].num, n.bars[1].den};
    const Bar& bar = n.bars.at(barIndex);
    return {bar.num, bar.den};
}

Notation buildNotation(std::vector<NotationInput> events, const NotationTiming& timing, NotationExtras extras) {
    using namespace notation_steps;
    Notation n;
    n.ppq = std::max(1, timing.ppq);
    n.tempo = sortedByTick(timing.tempo);
    n.bars = buildBars(timing.timeSignatures, n.ppq, latestEnd(events));
    n.upbeat = isUpbeat(n.bars, n.ppq);
    const std::array<BeatGrid, 2> grids = beatGrids(events, n.bars, n.ppq);
    std::array<std::vector<Struck>, 2> struck;
    std::vector<WeightedPitches> weighted = gather(events, n, struck, grids);
    n.keys = keysOf(timing.keySignatures, weighted);
    n.fifths = n.keys.front().fifths;

    const Tick window = strumWindow(n.tempo, n.ppq);
    for (std::size_t h = 0; h < 2; ++h) {
        clusterOnsets(struck[h], window, grids[h]);
        releaseBeforeRepeats(struck[h], n.ppq);
        std::vector<std::size_t> restruck;
        std::vector<std::vector<Chord>> chords = assignVoices(struck[h], n.events, grids[h], restruck);
        for (std::size_t k : restruck) addGrace(n.graces[h], kHands[h], struck[h][k]);
        std::vector<std::vector<NoteSegment>*> voices{&n.segments[h]};
        for (std::size_t v = 0; v < chords.size(); ++v) {
            regulariseChordEnds(chords[v], grids[h], v == 0);
            if (v == 0) {
                n.segments[h] = fillStaff(kHands[h], chords[v], n.bars, n.events, grids[h]);
                continue;
            }
            n.moreVoices[h].push_back(fillVoice(kHands[h], static_cast<int>(v), chords[v], n.bars, n.events, grids[h]));
        }
        for (auto& voice : n.moreVoices[h]) voices.push_back(&voice);
        spellVoices(voices, n);
        for (std::vector<NoteSegment>* voice : voices) {
            beamSegments(*voice, n.bars, n.ppq);
            setStems(*voice, kHands[h]);
            markArpeggios(*voice, n.events, n.ppq);
            for (const NoteSegment& s : *voice) n.maxLen = std::max(n.maxLen, s.len);
        }
        setVoiceSides(voices, n.bars);
        spellGraces(n.graces[h], n);
        placeGraces(n.graces[h], voices, n.events);
    }
    n.slurs = placeSlurs(n, extras.slurs);
    n.hints = spellHints(n, extras.hints);
    n.dynamics = std::move(extras.dynamics);
    n.bellows = std::move(extras.bellows);
    n.labels = std::move(extras.labels);
    n.registers = std::move(extras.registers);
    n.extents = verticalExtents(n, kWholeScore);
    return n;
}

}  // namespace plivora
