/*
 * Turns timed note segments into engraving data: staff steps and accidentals, beams, stem
 * directions, slurs, arpeggio marks and the voices of graces and hints. Most passes write into the
 * segments in place, and later ones read what earlier ones left there. Spelling comes first, since
 * it gives heads their steps and sorts them, so that the front head is the lowest and the back
 * head the highest for stems and slurs. Beams must be numbered before stems are set, because a
 * beam group shares one stem. Voice sides then override stems in bars with several voices, and
 * slurs read the final stem to choose their side.
 */
#include <algorithm>
#include <unordered_map>

#include "notation/key_spelling.h"
#include "notation/notation_steps.h"
#include "notation/note_values.h"

namespace plivora::notation_steps {

namespace {

// Orders by staff step first and uses pitch only to separate heads on the same step, such as F and
// F sharp.
bool byStep(const NoteHead& a, const NoteHead& b) { return a.step != b.step ? a.step < b.step : a.pitch < b.pitch; }

// The alterations set on staff steps so far in the bar; a bar holds few.
class BarMemory {
public:
    void clear() { set_.clear(); }
    // An empty result means nothing was written on this step in the bar, so the caller falls back
    // to the key signature. A stored 0 is different: it is a natural in effect.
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
    // With ppq 480, a 6/8 bar gives 480 * 3 / 2 = 720 ticks. The floor of 1 keeps the result
    // usable as a divisor in beamSegments when ppq is tiny.
    if (bar.den == 8 && bar.num % 3 == 0) return std::max<Tick>(1, static_cast<Tick>(ppq) * 3 / 2);
    // With ppq 480, 4/4 gives 480 and 2/2 gives 960. A denominator of 0 is read as 1 rather than
    // divided by.
    return std::max<Tick>(1, static_cast<Tick>(ppq) * 4 / std::max(1, bar.den));
}

int middleLine(Hand hand) { return hand == Hand::R ? kTrebleMiddleLine : kBassMiddleLine; }

}  // namespace

// Both branches are stable and give the same order, so heads equal in step and pitch keep their
// places. Later passes take front() and back() as the lowest and highest head.
void sortByStep(std::vector<NoteHead>& heads) {
    if (heads.size() > 16) {
        std::stable_sort(heads.begin(), heads.end(), byStep);
        return;
    }
    // A chord has few heads: an insertion sort needs no buffer.
    for (std::size_t i = 1; i < heads.size(); ++i)
        for (std::size_t j = i; j > 0 && byStep(heads[j], heads[j - 1]); --j) std::swap(heads[j], heads[j - 1]);
}

// Accidentals are worked out from this voice alone; voices sharing a staff must go through
// spellVoices together to see each other's.
void spellSegments(std::vector<NoteSegment>& segments, const Notation& n) { spellVoices({&segments}, n); }

void spellVoices(std::vector<std::vector<NoteSegment>*> voices, const Notation& n) {
    // The segments of every voice in time order (the first voice first at a
    // tick): an accidental holds for the rest of the bar in every voice.
    std::vector<std::size_t> next(voices.size(), 0);
    // Merges the voices by peeking at the next unread segment of each, which needs every voice
    // sorted by tick. The strict comparison leaves a shared tick to the earlier voice. An empty
    // result means all are used up and ends the loop.
    auto nextVoice = [&]() -> std::optional<std::size_t> {
        std::optional<std::size_t> best;
        for (std::size_t v = 0; v < voices.size(); ++v)
            if (next[v] < voices[v]->size() &&
                (!best || (*voices[v])[next[v]].tick < (*voices[*best])[next[*best]].tick))
                best = v;
        return best;
    };
    BarMemory memory;
    BarCursor bars(n.bars);
    // One past the last index matches no real bar, so the first segment loads the key and starts
    // with a cleared memory.
    std::size_t bar = n.bars.size();  // none yet
    int fifths = n.fifths;
    std::array<int, 7> keyAlter{};
    // Per voice, the pitches tied into its next segment; and out of this one.
    std::vector<std::vector<int>> tiedFrom(voices.size());
    std::vector<int> tiedOn;
    while (std::optional<std::size_t> voice = nextVoice()) {
        const std::size_t v = *voice;
        NoteSegment& s = (*voices[v])[next[v]++];
        std::size_t b = bars.at(s.tick);
        if (b != bar) {
            bar = b;
            memory.clear();
            // The key is looked up at the bar's first tick and kept for the whole bar, whereas
            // graces and hints look it up at their own tick.
            fifths = fifthsAt(n.keys, n.fifths, n.bars[b].tick);
            keyAlter = keyAlterations(fifths);
        }
        tiedOn.clear();
        for (NoteHead& h : s.heads) {
            Spelling sp = spellPitch(h.pitch, fifths, n.events[h.event].alter);
            h.step = sp.step;
            h.alter = sp.alteration;
            // Memory is keyed by step, so an accidental does not carry to other octaves; the key's
            // alteration is keyed by letter and applies in all of them.
            int inEffect = memory.at(sp.step).value_or(keyAlter[static_cast<std::size_t>(sp.letter)]);
            // A head tied from this voice's previous segment repeats no accidental, even when the
            // tie crosses a bar line and the memory has been cleared.
            bool continued = std::find(tiedFrom[v].begin(), tiedFrom[v].end(), h.pitch) != tiedFrom[v].end();
            // In C major the first F sharp has alteration 1 against 0 in effect and gets a 1. A
            // second on that step finds 1 in effect and gets none. An F natural after it differs
            // again and gets 0, a written natural, which is not the same as no accidental.
            h.accidental = sp.alteration == inEffect || continued ? std::nullopt : std::optional<int>(sp.alteration);
            memory.set(sp.step, sp.alteration);
            if (h.tieToNext) tiedOn.push_back(h.pitch);
        }
        // Sorting has to wait until here, because the steps it compares were only just assigned.
        sortByStep(s.heads);
        // Hands this segment's outgoing ties to the voice's next one and recycles the old buffer.
        // A segment without heads leaves the list empty, so ties do not reach past it.
        std::swap(tiedFrom[v], tiedOn);
    }
}

// Graces are compared with the key signature alone: they neither read nor change the accidentals
// gathered by spellVoices, and each group is spelled independently of the others.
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

namespace {

// The note (not rest) of the voice that starts at the tick, if any.
const NoteSegment* noteAt(const std::vector<NoteSegment>& voice, Tick tick, bool& tiedIn) {
    // The binary search needs the voice sorted by tick. Only an exact start counts: a note already
    // sounding through the tick is not found, and tiedIn is then left as the caller set it.
    auto it =
        std::lower_bound(voice.begin(), voice.end(), tick, [](const NoteSegment& s, Tick t) { return s.tick < t; });
    if (it == voice.end() || it->tick != tick || it->rest) return nullptr;
    tiedIn = false;
    if (it != voice.begin()) {
        const NoteSegment& before = *std::prev(it);
        // Every head must be tied from the segment directly before, with no gap between them. A
        // chord with even one newly struck head therefore counts as struck.
        tiedIn = !before.rest && before.tick + before.len == tick &&
                 std::all_of(it->heads.begin(), it->heads.end(), [&](const NoteHead& h) {
                     return std::any_of(before.heads.begin(), before.heads.end(),
                                        [&](const NoteHead& b) { return b.tieToNext && b.pitch == h.pitch; });
                 });
    }
    return &*it;
}

}  // namespace

// Compares the ticks at which a chord's heads were played, taken from their events, with the
// written start. Single notes and rests are skipped and keep their present flag.
void markArpeggios(std::vector<NoteSegment>& voice, const std::vector<NotationEvent>& events, int ppq) {
    const Tick grid = gridOf(ppq);
    std::vector<std::pair<int, Tick>> struck;  // (pitch, played tick) of each head
    for (NoteSegment& s : voice) {
        if (s.rest || s.heads.size() < 2) continue;
        struck.clear();
        for (const NoteHead& h : s.heads) struck.emplace_back(h.pitch, events[h.event].tick);
        // Sorting by pitch first lets the check below read the played ticks from the bottom head
        // to the top.
        std::sort(struck.begin(), struck.end());
        const auto [first, last] = std::minmax_element(
            struck.begin(), struck.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        // Heads tied on from an earlier segment were struck long before it.
        if (first->second < s.tick - grid) continue;
        // Equal ticks are allowed, so two heads struck together do not break an upward roll.
        const bool upwards = std::is_sorted(struck.begin(), struck.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
        // With a grid of 30, pitches 60, 64 and 67 played at 0, 40 and 80 spread over 80 and are
        // marked. Played at 0, 10 and 20 they are a plain chord, and at 80, 40 and 0 they run
        // downwards and are not marked.
        s.arpeggio = upwards && last->second - first->second > grid;
    }
}

void placeGraces(std::vector<GraceGroup>& graces, const std::vector<std::vector<NoteSegment>*>& voices,
                 const std::vector<NotationEvent>& events) {
    for (GraceGroup& g : graces) {
        // Three candidates in rising order of preference: a voice with any note at the tick, one
        // whose note is newly struck, and one holding the grace's main note. The first voice to
        // qualify wins in each.
        int struck = -1, any = -1, written = -1;
        // Finding the main note ends the search at once, since nothing can outrank it.
        for (std::size_t v = 0; v < voices.size() && written < 0; ++v) {
            bool tiedIn = false;
            const NoteSegment* s = noteAt(*voices[v], g.tick, tiedIn);
            if (!s) continue;
            const int voice = static_cast<int>(v);
            if (any < 0) any = voice;
            if (!tiedIn && struck < 0) struck = voice;
            if (g.mainId && std::any_of(s->heads.begin(), s->heads.end(),
                                        [&](const NoteHead& h) { return events[h.event].id == *g.mainId; }))
                written = voice;
        }
        // When no voice starts a note here all three are still -1, and the group goes to voice 0.
        g.voice = std::max(0, written >= 0 ? written : struck >= 0 ? struck : any);
    }
}

void beamSegments(std::vector<NoteSegment>& segments, const std::vector<Bar>& bars, int ppq) {
    // Raised before use, so beam numbers start at 1. Numbering restarts with each call and is
    // unique only within one list of segments.
    int number = 0;
    BarCursor cursor(bars);
    std::vector<std::size_t> group;
    std::size_t groupBar = 0;
    Tick groupBeat = 0;
    auto close = [&] {
        // A lone segment gets no beam number; it is dropped from the group and keeps its own flag.
        if (group.size() >= 2) {
            ++number;
            for (std::size_t i : group) segments[i].beam = number;
        }
        group.clear();
    };
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const NoteSegment& s = segments[i];
        // Rests and values of 1 or more end the running group, so the segments sharing a beam
        // number are neighbours in the list. setStems relies on this when it scans a group.
        if (s.rest || s.value >= 1) {
            close();
            continue;
        }
        std::size_t b = cursor.at(s.tick);
        // Beats are counted from the bar's start: in 6/8 at ppq 480, offsets 0 to 719 are beat 0
        // and 720 begins beat 1.
        Tick beat = (s.tick - bars[b].tick) / beatLength(bars[b], ppq);
        // A tuplet is beamed on its own.
        const bool tupletEdge = !group.empty() && (s.tuplet.has_value() != segments[group.back()].tuplet.has_value() ||
                                                   (s.tuplet && s.tuplet->start));
        // The old group must be closed before this segment is added, or it would be beamed across
        // the boundary it has just crossed.
        if (!group.empty() && (b != groupBar || beat != groupBeat || tupletEdge)) close();
        group.push_back(i);
        groupBar = b;
        groupBeat = beat;
    }
    // No later segment arrives to close the last group, so it is closed here.
    close();
}

void setStems(std::vector<NoteSegment>& segments, Hand hand) {
    // Comparing low + high with twice the middle line avoids halving, which would round odd sums.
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
        // Relies on beamSegments having run: a group holds no rests and its members are adjacent,
        // so j stops just past its end.
        if (s.beam)
            while (j < segments.size() && segments[j].beam == s.beam) ++j;
        int low = s.heads.front().step, high = s.heads.back().step;
        for (std::size_t k = i; k < j; ++k) {
            low = std::min(low, segments[k].heads.front().step);
            high = std::max(high, segments[k].heads.back().step);
        }
        // If the middle line is step 34, heads spanning 30 to 37 sum to 67, below 68, and the
        // stems go up. 30 to 38 sum to exactly 68, and a balanced group goes down.
        for (std::size_t k = i; k < j; ++k) segments[k].stemUp = low + high < twiceMiddle;
        i = j;
    }
}

void setVoiceSides(std::vector<std::vector<NoteSegment>*> voices, const std::vector<Bar>& bars) {
    // A single voice keeps its side and the stems from setStems.
    if (voices.size() < 2) return;
    struct Sound {
        double steps = 0;
        int heads = 0;
    };
    // Per bar and voice, the sum of the head steps played there.
    std::vector<std::array<Sound, kMaxVoices>> sound(bars.size());
    std::vector<std::array<bool, kMaxVoices>> present(bars.size());
    int middle = kTrebleMiddleLine;
    for (std::size_t v = 0; v < voices.size() && v < kMaxVoices; ++v) {
        BarCursor cursor(bars);
        for (const NoteSegment& s : *voices[v]) {
            const std::size_t b = cursor.at(s.tick);
            // Rests count as presence too, so a voice that only rests still pushes the other voice
            // to one side.
            present[b][v] = true;
            middle = middleLine(s.hand);
            for (const NoteHead& h : s.heads) {
                sound[b][v].steps += h.step;
                ++sound[b][v].heads;
            }
        }
    }
    std::vector<std::array<VoiceSide, kMaxVoices>> sides(bars.size());
    for (std::size_t b = 0; b < bars.size(); ++b) {
        std::array<std::size_t, kMaxVoices> playing{};
        std::size_t count = 0;
        for (std::size_t v = 0; v < voices.size() && v < kMaxVoices; ++v) {
            sides[b][v] = VoiceSide::Alone;
            if (present[b][v]) playing[count++] = v;
        }
        if (count < 2) continue;
        // A voice that only rests in the bar stands where the staff's middle is.
        auto mean = [&](std::size_t v) {
            return sound[b][v].heads > 0 ? sound[b][v].steps / sound[b][v].heads : static_cast<double>(middle);
        };
        // Highest mean step first. Being stable, the sort leaves voices with equal means in voice
        // order, so the earlier one becomes the upper.
        std::stable_sort(playing.begin(), playing.begin() + static_cast<std::ptrdiff_t>(count),
                         [&](std::size_t x, std::size_t y) { return mean(x) > mean(y); });
        // Sides alternate down the ranking: three voices become upper, lower, upper.
        for (std::size_t r = 0; r < count; ++r) sides[b][playing[r]] = r % 2 == 0 ? VoiceSide::Upper : VoiceSide::Lower;
    }
    for (std::size_t v = 0; v < voices.size() && v < kMaxVoices; ++v) {
        BarCursor cursor(bars);
        for (NoteSegment& s : *voices[v]) {
            s.side = sides[cursor.at(s.tick)][v];
            // Replaces the stem from setStems only where voices share the bar. As beams do not
            // cross bars, all stems of a beam group change together.
            if (s.side != VoiceSide::Alone) s.stemUp = s.side == VoiceSide::Upper;
        }
    }
}

// Expects heads sorted and stems final. The Place pointers refer into n and are used only during
// this call; the result holds copied values.
std::vector<NotationSlur> placeSlurs(const Notation& n, const std::vector<Slur>& slurs) {
    if (slurs.empty()) return {};
    struct Place {
        std::size_t hand;
        const NoteSegment* segment;
    };
    // The first segment holding each event, the right hand searched first.
    std::vector<std::optional<Place>> firstSegment(n.events.size());
    for (std::size_t h = 0; h < 2; ++h)
        for (const std::vector<NoteSegment>* voice : n.voicesOf(kHands[h]))
            for (const NoteSegment& s : *voice)
                for (const NoteHead& head : s.heads)
                    if (!firstSegment[head.event]) firstSegment[head.event] = Place{h, &s};
    std::unordered_map<int, std::size_t> eventOfNote;
    eventOfNote.reserve(n.events.size());
    // If an id occurs twice, try_emplace keeps the first event.
    for (std::size_t e = 0; e < n.events.size(); ++e) eventOfNote.try_emplace(n.events[e].id, e);
    auto placeOf = [&](int id) -> std::optional<Place> {
        auto it = eventOfNote.find(id);
        // Empty both for an unknown id and for an event that no segment holds; either way the slur
        // is dropped.
        return it == eventOfNote.end() ? std::nullopt : firstSegment[it->second];
    };

    std::vector<NotationSlur> out;
    for (const Slur& slur : slurs) {
        std::optional<Place> from = placeOf(slur.from), to = placeOf(slur.to);
        if (!from || !to || from->hand != to->hand) continue;
        const NoteSegment& a = *from->segment;
        const NoteSegment& b = *to->segment;
        // Drops slurs whose ends fall in one chord or run backwards, as they would have no width.
        if (b.tick <= a.tick) continue;
        // The slur lies opposite the first note's stem, and that choice fixes both ends: above,
        // each end takes its chord's highest head; below, the lowest.
        bool above = !a.stemUp;
        out.push_back({a.hand, a.tick, b.tick, above ? a.heads.back().step : a.heads.front().step,
                       above ? b.heads.back().step : b.heads.front().step, above, a.voice, b.voice});
    }
    return out;
}

namespace {

// The first voice of the hand with a note sounding at the tick (0 when none
// has): the note a hint stands beside.
int voiceSoundingAt(const Notation& n, Hand hand, Tick tick) {
    const std::vector<const std::vector<NoteSegment>*> voices = n.voicesOf(hand);
    for (std::size_t v = 0; v < voices.size(); ++v) {
        const std::vector<NoteSegment>& segs = *voices[v];
        auto it =
            std::upper_bound(segs.begin(), segs.end(), tick, [](Tick t, const NoteSegment& s) { return t < s.tick; });
        // The segment before the bound is the last to start at or before the tick. Its end is
        // exclusive: one at 480 of length 240 sounds at 719 but not at 720.
        if (it != segs.begin() && !std::prev(it)->rest && tick < std::prev(it)->tick + std::prev(it)->len)
            return static_cast<int>(v);
    }
    return 0;
}

}  // namespace

// Gives one result per input, in the same order. The hints carry no accidental decision, only the
// step and alteration in the key at their tick.
std::vector<Hint> spellHints(const Notation& n, const std::vector<HintInput>& hints) {
    std::vector<Hint> out;
    out.reserve(hints.size());
    for (const HintInput& h : hints) {
        Spelling sp = spellPitch(h.pitch, fifthsAt(n.keys, n.fifths, h.tick), h.alter);
        out.push_back({h.hand, h.tick, sp.step, sp.alteration, voiceSoundingAt(n, h.hand, h.tick)});
    }
    return out;
}

}  // namespace plivora::notation_steps
