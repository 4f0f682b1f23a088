#include <algorithm>
#include <unordered_map>

#include "notation/key_spelling.h"
#include "notation/notation_steps.h"

namespace plivora::notation_steps {

namespace {

bool byStep(const NoteHead& a, const NoteHead& b) { return a.step != b.step ? a.step < b.step : a.pitch < b.pitch; }

// The alterations set on staff steps so far in the bar; a bar holds few.
class BarMemory {
public:
    void clear() { set_.clear(); }
    std::optional<int> at(int step) const {
        for (const auto& [s, alter] : set_)
            if (s == step) return alter;
        return std::nullopt;
    }
    void set(int step, int alter) {
        for (auto& [s, a] : set_)
            if (s == step) {
                a = alter;
                return;
            }
        set_.emplace_back(step, alter);
    }

private:
    std::vector<std::pair<int, int>> set_;
};

// The beat a beam may not cross: a dotted quarter in compound metres
// (6/8, 9/8, 3/8 ...), else the signature's unit.
Tick beatLength(const Bar& bar, int ppq) {
    if (bar.den == 8 && bar.num % 3 == 0) return std::max<Tick>(1, static_cast<Tick>(ppq) * 3 / 2);
    return std::max<Tick>(1, static_cast<Tick>(ppq) * 4 / std::max(1, bar.den));
}

int middleLine(Hand hand) { return hand == Hand::R ? kTrebleMiddleLine : kBassMiddleLine; }

}  // namespace

void sortByStep(std::vector<NoteHead>& heads) {
    if (heads.size() > 16) {
        std::stable_sort(heads.begin(), heads.end(), byStep);
        return;
    }
    // A chord has few heads: an insertion sort needs no buffer.
    for (std::size_t i = 1; i < heads.size(); ++i)
        for (std::size_t j = i; j > 0 && byStep(heads[j], heads[j - 1]); --j) std::swap(heads[j], heads[j - 1]);
}

void spellSegments(std::vector<NoteSegment>& segments, const Notation& n) {
    BarMemory memory;
    BarCursor bars(n.bars);
    std::size_t bar = n.bars.size();  // none yet
    int fifths = n.fifths;
    std::array<int, 7> keyAlter{};
    std::vector<int> tiedFrom, tiedOn;  // pitches tied into this segment, and out of it
    for (NoteSegment& s : segments) {
        std::size_t b = bars.at(s.tick);
        if (b != bar) {
            bar = b;
            memory.clear();
            fifths = fifthsAt(n.keys, n.fifths, n.bars[b].tick);
            keyAlter = keyAlterations(fifths);
        }
        tiedOn.clear();
        for (NoteHead& h : s.heads) {
            Spelling sp = spellPitch(h.pitch, fifths, n.events[h.event].alter);
            h.step = sp.step;
            h.alter = sp.alteration;
            int inEffect = memory.at(sp.step).value_or(keyAlter[static_cast<std::size_t>(sp.letter)]);
            bool continued = std::find(tiedFrom.begin(), tiedFrom.end(), h.pitch) != tiedFrom.end();
            h.accidental = sp.alteration == inEffect || continued ? std::nullopt : std::optional<int>(sp.alteration);
            memory.set(sp.step, sp.alteration);
            if (h.tieToNext) tiedOn.push_back(h.pitch);
        }
        sortByStep(s.heads);
        std::swap(tiedFrom, tiedOn);
    }
}

void spellGraces(std::vector<GraceGroup>& graces, const Notation& n) {
    for (GraceGroup& g : graces) {
        int fifths = fifthsAt(n.keys, n.fifths, g.tick);
        std::array<int, 7> keyAlter = keyAlterations(fifths);
        for (NoteHead& h : g.heads) {
            Spelling sp = spellInKey(h.pitch, fifths);
            h.step = sp.step;
            h.alter = sp.alteration;
            bool differs = sp.alteration != keyAlter[static_cast<std::size_t>(sp.letter)];
            h.accidental = differs ? std::optional<int>(sp.alteration) : std::nullopt;
        }
        sortByStep(g.heads);
    }
}

void beamSegments(std::vector<NoteSegment>& segments, const std::vector<Bar>& bars, int ppq) {
    int number = 0;
    BarCursor cursor(bars);
    std::vector<std::size_t> group;
    std::size_t groupBar = 0;
    Tick groupBeat = 0;
    auto close = [&] {
        if (group.size() >= 2) {
            ++number;
            for (std::size_t i : group) segments[i].beam = number;
        }
        group.clear();
    };
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const NoteSegment& s = segments[i];
        if (s.rest || s.value >= 1) {
            close();
            continue;
        }
        std::size_t b = cursor.at(s.tick);
        Tick beat = (s.tick - bars[b].tick) / beatLength(bars[b], ppq);
        if (!group.empty() && (b != groupBar || beat != groupBeat)) close();
        group.push_back(i);
        groupBar = b;
        groupBeat = beat;
    }
    close();
}

void setStems(std::vector<NoteSegment>& segments, Hand hand) {
    const int twiceMiddle = 2 * middleLine(hand);
    for (std::size_t i = 0; i < segments.size();) {
        NoteSegment& s = segments[i];
        if (s.rest || s.heads.empty()) {
            s.stemUp = true;
            ++i;
            continue;
        }
        // A beam group shares one direction, from its lowest and highest heads.
        std::size_t j = i + 1;
        if (s.beam)
            while (j < segments.size() && segments[j].beam == s.beam) ++j;
        int low = s.heads.front().step, high = s.heads.back().step;
        for (std::size_t k = i; k < j; ++k) {
            low = std::min(low, segments[k].heads.front().step);
            high = std::max(high, segments[k].heads.back().step);
        }
        for (std::size_t k = i; k < j; ++k) segments[k].stemUp = low + high < twiceMiddle;
        i = j;
    }
}

std::vector<NotationSlur> placeSlurs(const Notation& n, const std::vector<Slur>& slurs) {
    if (slurs.empty()) return {};
    struct Place {
        std::size_t hand;
        std::size_t segment;
    };
    // The first segment holding each event, the right hand searched first.
    std::vector<std::optional<Place>> firstSegment(n.events.size());
    for (std::size_t h = 0; h < 2; ++h)
        for (std::size_t i = 0; i < n.segments[h].size(); ++i)
            for (const NoteHead& head : n.segments[h][i].heads)
                if (!firstSegment[head.event]) firstSegment[head.event] = Place{h, i};
    std::unordered_map<int, std::size_t> eventOfNote;
    eventOfNote.reserve(n.events.size());
    for (std::size_t e = 0; e < n.events.size(); ++e) eventOfNote.try_emplace(n.events[e].id, e);
    auto placeOf = [&](int id) -> std::optional<Place> {
        auto it = eventOfNote.find(id);
        return it == eventOfNote.end() ? std::nullopt : firstSegment[it->second];
    };

    std::vector<NotationSlur> out;
    for (const Slur& slur : slurs) {
        std::optional<Place> from = placeOf(slur.from), to = placeOf(slur.to);
        if (!from || !to || from->hand != to->hand) continue;
        const NoteSegment& a = n.segments[from->hand][from->segment];
        const NoteSegment& b = n.segments[to->hand][to->segment];
        if (b.tick <= a.tick) continue;
        bool above = !a.stemUp;
        out.push_back({a.hand, a.tick, b.tick, above ? a.heads.back().step : a.heads.front().step,
                       above ? b.heads.back().step : b.heads.front().step, above});
    }
    return out;
}

std::vector<Hint> spellHints(const Notation& n, const std::vector<HintInput>& hints) {
    std::vector<Hint> out;
    out.reserve(hints.size());
    for (const HintInput& h : hints) {
        Spelling sp = spellPitch(h.pitch, fifthsAt(n.keys, n.fifths, h.tick), h.alter);
        out.push_back({h.hand, h.tick, sp.step, sp.alteration});
    }
    return out;
}

}  // namespace plivora::notation_steps
