#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "notation/notation_steps.h"
#include "notation/note_values.h"

namespace plivora::notation_steps {

namespace {

void addHeads(Chord& chord, const Struck& note, const std::vector<NotationEvent>& events) {
    for (int p : *note.pitches)
        if (std::none_of(chord.heads.begin(), chord.heads.end(), [p](const NoteHead& h) { return h.pitch == p; })) {
            NoteHead head;
            head.pitch = p;
            head.event = note.event;
            chord.heads.push_back(head);
        }
    if (!events[note.event].articulations.empty()) chord.articulated.push_back(note.event);
}

// Where the voices stand: the chords so far and where each is free again.
class Voices {
public:
    Voices() : chords_(1), free_(1, std::numeric_limits<Tick>::min()) {}

    void add(Chord chord) {
        std::size_t voice = freeVoice(chord.start);
        if (voice == chords_.size()) {
            chords_.emplace_back();
            free_.push_back(chord.end);
        }
        std::vector<Chord>& list = chords_[voice];
        if (!list.empty() && list.back().start == chord.start) {
            // Every voice is taken by notes struck here: the last one joins in.
            Chord& last = list.back();
            last.end = std::max(last.end, chord.end);
            for (NoteHead& h : chord.heads)
                if (std::none_of(last.heads.begin(), last.heads.end(),
                                 [&](const NoteHead& o) { return o.pitch == h.pitch; }))
                    last.heads.push_back(h);
            last.articulated.insert(last.articulated.end(), chord.articulated.begin(), chord.articulated.end());
        } else {
            // A voice still sounding is cut where the new chord starts.
            if (!list.empty()) list.back().end = std::min(list.back().end, chord.start);
            list.push_back(std::move(chord));
        }
        free_[voice] = list.back().end;
    }

    std::vector<std::vector<Chord>> take() { return std::move(chords_); }

private:
    // The first voice free at `start`; a new one while there are fewer than
    // the most; else the one that frees first.
    std::size_t freeVoice(Tick start) const {
        for (std::size_t v = 0; v < free_.size(); ++v)
            if (free_[v] <= start) return v;
        if (free_.size() < kMaxVoices) return free_.size();
        return static_cast<std::size_t>(std::min_element(free_.begin(), free_.end()) - free_.begin());
    }

    std::vector<std::vector<Chord>> chords_;
    std::vector<Tick> free_;
};

// A pitch struck twice on one grid position is written once, as the longer
// of the two (the first of equals); a crowd of notes at one tick is taken as
// it comes.
// Returns the note written for it, or none.
std::optional<std::size_t> restruck(const std::vector<Struck>& notes, std::size_t from, std::size_t to, std::size_t k) {
    if (to - from > 64) return std::nullopt;
    for (std::size_t m = from; m < to; ++m)
        if (m != k && notes[m].samePitches(notes[k]) &&
            (notes[m].end > notes[k].end || (notes[m].end == notes[k].end && m < k)))
            return m;
    return std::nullopt;
}

}  // namespace

void clusterOnsets(std::vector<Struck>& notes, Tick window, const BeatGrid& beats) {
    const Tick grid = gridOf(beats.ppq());
    std::size_t first = 0;
    for (std::size_t i = 1; i < notes.size(); ++i) {
        // A group is a chord's notes: a few dozen at most, so a crowd of
        // notes at one tick cannot make this quadratic.
        const bool near = notes[i].tick - notes[i - 1].tick < window && notes[i].tick - notes[first].tick < 2 * grid &&
                          i - first < 32;
        const bool repeated = std::any_of(notes.begin() + static_cast<std::ptrdiff_t>(first),
                                          notes.begin() + static_cast<std::ptrdiff_t>(i),
                                          [&](const Struck& s) { return s.samePitches(notes[i]); });
        if (!near || repeated) {
            first = i;
            continue;
        }
        Struck& n = notes[i];
        n.at = notes[first].at;
        n.end = std::max(n.end, n.at + beats.step(n.at));
    }
}

void releaseBeforeRepeats(std::vector<Struck>& notes, int ppq) {
    const Tick grid = gridOf(ppq);
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::array<std::size_t, 128> last;
    last.fill(kNone);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        Struck& note = notes[k];
        if (note.pitch < 0 || note.pitch > 127) continue;
        std::size_t& before = last[static_cast<std::size_t>(note.pitch)];
        if (before != kNone && notes[before].at == note.at) {
            // Struck twice on one grid position: the longer one is written.
            if (note.end > notes[before].end) before = k;
            continue;
        }
        if (before != kNone) {
            Struck& held = notes[before];
            // Held on for more than a sixty-fourth into the new note (two
            // buttons sharing a reed, one held while the other is pressed):
            // both are written, the held one in a voice of its own at its
            // length, the new one in unison with it. A shorter overlap is
            // legato, released at the repetition.
            if (held.end > note.at && held.rawEnd - note.tick > grid / 2) continue;
            held.end = std::min(held.end, note.at);
            held.rawEnd = std::min(held.rawEnd, std::max(held.tick + 1, note.tick));
        }
        before = k;
    }
}

std::vector<std::vector<Chord>> assignVoices(const std::vector<Struck>& notes, const std::vector<NotationEvent>& events,
                                             const BeatGrid& beats, std::vector<std::size_t>& restruckNotes) {
    const Tick grid = gridOf(beats.ppq());
    Voices voices;
    std::vector<std::size_t> held;
    for (std::size_t i = 0; i < notes.size();) {
        const Tick start = notes[i].at;
        std::size_t j = i;
        while (j < notes.size() && notes[j].at == start) ++j;
        const bool last = j == notes.size();
        const Tick next = last ? 0 : notes[j].at;
        Chord together{start, start + beats.step(start), {}, {}};
        held.clear();
        for (std::size_t k = i; k < j; ++k) {
            const Struck& s = notes[k];
            if (std::optional<std::size_t> kept = restruck(notes, i, j, k)) {
                // A short strike before the written one is its grace; a
                // doubled note is the written one.
                if (s.tick < notes[*kept].tick && s.rawEnd - s.tick < grid) restruckNotes.push_back(k);
                continue;
            }
            // Held on: cutting it at the next onset would write it more than
            // a sixty-fourth and a half shorter than it sounds.
            const bool holds = !last && s.end > next && (s.rawEnd - s.tick) - (next - start) > 3 * grid / 4;
            if (holds) {
                held.push_back(k);
                continue;
            }
            together.end = std::max(together.end, last ? s.end : std::min(s.end, next));
            addHeads(together, s, events);
        }
        if (!together.heads.empty()) voices.add(std::move(together));
        std::stable_sort(held.begin(), held.end(),
                         [&](std::size_t a, std::size_t b) { return notes[a].end < notes[b].end; });
        for (std::size_t k = 0; k < held.size();) {
            Chord chord{start, notes[held[k]].end, {}, {}};
            std::size_t m = k;
            for (; m < held.size() && notes[held[m]].end == chord.end; ++m) addHeads(chord, notes[held[m]], events);
            voices.add(std::move(chord));
            k = m;
        }
        i = j;
    }
    return voices.take();
}

}  // namespace plivora::notation_steps
