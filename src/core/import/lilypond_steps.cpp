// Copied from the shared notated import steps; see lilypond_steps.h.
#include "import/lilypond_steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "arrange/ornament_expansion.h"
#include "import/import_error.h"

namespace plivora::lilypond_steps {

namespace {

[[noreturn]] void tooLarge(const std::string& detail) { throw ImportError("too-large", detail); }

}  // namespace

namespace {

PlayedNote played(const ImportedNote& n) { return {n.tick, n.dur, n.pitch, n.source, n.fingering}; }

WrittenNote written(const ImportedNote& n) {
    // A length that rounds to nothing becomes one tick, so 0.4 gives 1 and 479.6 gives 480.
    return {static_cast<Tick>(std::llround(n.tick)), std::max<Tick>(1, std::llround(n.dur)), n.pitch};
}

std::string formatTick(double tick) {
    // Whole ticks print without a fraction, 480.0 as "480". The bound keeps the cast inside the
    // range of long long and below 2^53, where a double still holds each whole number exactly.
    if (tick == std::floor(tick) && std::abs(tick) < 9e15) return std::to_string(static_cast<long long>(tick));
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, tick);
    return std::string(buffer, error == std::errc() ? end : buffer);
}

// Slurred notes last until the next note of their voice begins.
void applyLegato(std::vector<NoteEntry>& entries) {
    std::map<std::string, std::vector<std::size_t>> voices;
    for (std::size_t i = 0; i < entries.size(); ++i) voices[entries[i].key].push_back(i);
    for (auto& [key, members] : voices) {
        std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) { return entries[a].note.tick < entries[b].note.tick; });
        // Points at the first note that starts strictly later than the current one. It only moves
        // forward, since the members are sorted by tick. With ticks 0, 0, 480 both chord notes
        // find the third, not each other.
        std::size_t next = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            ImportedNote& note = entries[members[i]].note;
            while (next < members.size() && (next <= i || entries[members[next]].note.tick <= note.tick)) ++next;
            // A written articulation wins over the slur, even a factor of 1.0. The last notes of a
            // voice have nothing to reach for and keep their length.
            if (!entries[members[i]].legato || entries[members[i]].articulation || next == members.size()) continue;
            // Only ever lengthens: at tick 0 with the next note at 480, a length of 240 grows to
            // 480 and one of 600 stays.
            note.dur = std::max(note.dur, entries[members[next]].note.tick - note.tick);
        }
    }
}

void applyArticulations(NoteEntry& e) {
    ImportedNote& note = e.note;
    // Short factors become a mark and leave the length alone; larger ones scale it here, so 480 at
    // 0.75 becomes 360. A tied note keeps its full length.
    if (e.articulation && *e.articulation <= kStaccatoThreshold) {
        note.articulations.push_back(Articulation::Staccato);
    } else if (e.articulation && !e.tied) {
        note.dur = std::max(1.0, std::floor(note.dur * *e.articulation + 0.5));
    }
    if (e.accent) note.articulations.push_back(Articulation::Accent);
    note.slurStart = e.slurStart;
    note.slurEnd = e.slurEnd;
}

// The notes of one arpeggiated chord of a staff start one after another.
void applyArpeggios(std::vector<NoteEntry>& entries) {
    // Grouped by start and staff, not by voice, so two voices of one staff roll as one chord. A
    // note without a staff counts as staff 1.
    std::map<std::pair<double, int>, std::vector<std::size_t>> chords;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].arpeggio) chords[{entries[i].note.tick, entries[i].note.source.staff.value_or(1)}].push_back(i);
    for (auto& [at, members] : chords) {
        std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) { return entries[a].note.pitch < entries[b].note.pitch; });
        for (std::size_t i = 0; i < members.size(); ++i) {
            // The lowest note stays and each higher one starts 60 ticks later, but never past half
            // its own length: the third note of a chord shifts by 120 if it lasts 480, by only 50
            // if it lasts 100. What the start gains the length loses, so the end stays put.
            ImportedNote& note = entries[members[i]].note;
            // A note of less than two ticks stays: it would fall below one.
            double shift = std::min(static_cast<double>(i) * kArpeggioStepTicks, note.dur < 2 ? 0.0 : note.dur / 2);
            note.tick += shift;
            note.dur -= shift;
        }
    }
}

bool playable(const std::vector<PlayedNote>& notes) {
    return std::all_of(notes.begin(), notes.end(), [](const PlayedNote& n) { return n.pitch >= 0 && n.pitch <= 127; });
}

// The notes played for an ornamented entry; the written marks go to the
// first note, a slur's end to the last, the written alteration to the notes
// of the written pitch.
void appendOrnament(NoteEntry& e, std::vector<ImportedNote>& out, std::size_t limit) {
    std::vector<PlayedNote> notes = expandOrnament(played(e.note), *e.ornament, e.fifths, kPpq);
    // An ornament near the edge of the pitch range can call for a neighbour outside 0 to 127. The
    // plain note is then delivered instead, and its origin does not record the ornament.
    if (!playable(notes)) {
        e.note.origin = e.origin;
        out.push_back(std::move(e.note));
        return;
    }
    if (out.size() + notes.size() > limit) tooLarge("the score has more than " + std::to_string(limit) + " notes");
    // An origin already present came from attachGraces and is shared with the grace notes, so it
    // is extended in place. Replacing it would split the graces from their main note.
    if (e.origin) {
        e.origin->ornament = e.ornament;
    } else {
        e.origin = std::make_shared<Origin>();
        e.origin->group = originGroup(e.note.tick, e.note.pitch, e.note.source);
        e.origin->ornament = e.ornament;
        e.origin->fifths = e.fifths;
        e.origin->written = written(e.note);
    }
    for (std::size_t k = 0; k < notes.size(); ++k) {
        ImportedNote n;
        n.tick = notes[k].tick;
        n.dur = notes[k].dur;
        n.pitch = notes[k].pitch;
        n.source = notes[k].source;
        n.fingering = notes[k].fingering;
        if (n.pitch == e.note.pitch) n.alter = e.note.alter;
        if (k == 0) {
            n.articulations = e.note.articulations;
            n.slurStart = e.note.slurStart;
        }
        // If the ornament yields a single note, it takes both the slur's start and its end.
        if (k + 1 == notes.size()) n.slurEnd = e.note.slurEnd;
        n.origin = e.origin;
        out.push_back(std::move(n));
    }
}

}  // namespace

// Tick 480 and pitch 60 give a key that starts with "480:60:", followed by the key of the source.
std::string originGroup(double tick, int pitch, const SourceRef& source) {
    return formatTick(tick) + ":" + std::to_string(pitch) + ":" + sourceKey(source);
}

// Appends only the grace notes to `out`. The main note stays in `entry`, with its new start and
// length, for the caller to add.
void attachGraces(NoteEntry& entry, const std::vector<WaitingGrace>& graces, std::vector<NoteEntry>& out) {
    if (graces.empty()) return;
    auto origin = std::make_shared<Origin>();
    // Group and written note are taken before the graces change the entry's tick and length below.
    origin->group = originGroup(entry.note.tick, entry.note.pitch, entry.note.source);
    Graces written;
    for (const WaitingGrace& g : graces) written.pitches.push_back(g.pitch);
    // One slash speaks for the whole group, that of the first grace.
    written.slash = graces.front().slash;
    origin->graces = written;
    origin->fifths = entry.fifths;
    // Qualified because the local variable `written` hides the function.
    origin->written = lilypond_steps::written(entry.note);

    std::vector<PlayedNote> notes = expandGraces(played(entry.note), written, kPpq);
    // The last expanded note is the main one. The others are matched to `graces` by index, which
    // relies on one expanded note per grace, in the same order.
    for (std::size_t k = 0; k + 1 < notes.size(); ++k) {
        NoteEntry grace;
        grace.note.tick = notes[k].tick;
        grace.note.dur = notes[k].dur;
        grace.note.pitch = notes[k].pitch;
        grace.note.source = notes[k].source;
        grace.note.fingering = graces[k].fingering;
        grace.origin = origin;
        // Sharing the voice lets applyLegato stretch a slurred note before them up to the first
        // grace.
        grace.key = entry.key;
        grace.fifths = entry.fifths;
        out.push_back(std::move(grace));
    }
    entry.note.tick = notes.back().tick;
    entry.note.dur = notes.back().dur;
    entry.origin = origin;
}

std::vector<ImportedNote> finishNotes(std::vector<NoteEntry> entries, std::size_t limit) {
    if (entries.size() > limit) tooLarge("the score has more than " + std::to_string(limit) + " notes");
    // The order matters: legato sets the full length, articulations shorten it, arpeggios limit
    // their shift by the shortened length, and ornaments divide what is left.
    applyLegato(entries);
    for (NoteEntry& e : entries) applyArticulations(e);
    applyArpeggios(entries);

    std::vector<ImportedNote> out;
    out.reserve(entries.size());
    for (NoteEntry& e : entries) {
        if (e.ornament) {
            appendOrnament(e, out, limit);
            continue;
        }
        if (out.size() >= limit) tooLarge("the score has more than " + std::to_string(limit) + " notes");
        // Shared, not copied: an ornament on the main note, added later,
        // reaches the grace notes already delivered.
        e.note.origin = e.origin;
        out.push_back(std::move(e.note));
    }
    return out;
}

namespace {

// Counts of halvings added over ranges of positions, read at one position.
class RangeCounts {
public:
    // A Fenwick tree over differences, counted from 1: a range add touches two places and a prefix
    // sum reads the value at one position.
    explicit RangeCounts(std::size_t size) : tree_(size + 1, 0) {}
    // Adds one to every position in [from, to).
    void addOne(std::size_t from, std::size_t to) {
        if (from >= to) return;
        add(from, 1);
        // When `to` equals the size, this falls past the tree and does nothing, which is right for
        // a range that reaches the end.
        add(to, -1);
    }
    long long at(std::size_t position) const {
        long long sum = 0;
        // `i & (~i + 1)` is the lowest set bit: position 5 starts at 6 and reads the cells 6 and
        // 4.
        for (std::size_t i = position + 1; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }

private:
    void add(std::size_t position, long long delta) {
        for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
    }
    std::vector<long long> tree_;
};

// The tempo list while fermatas are applied in tick order. Positions are
// the ticks that can ever hold an entry; halving a range is one range add.
class TempoList {
public:
    // The other members take their size from `ticks_`, so it must stay declared first.
    explicit TempoList(std::vector<Tick> ticks) : ticks_(std::move(ticks)), counts_(ticks_.size()), base_(ticks_.size()), stamp_(ticks_.size()) {}

    // Exact only for ticks given to the constructor; another tick would land on the next position.
    std::size_t position(Tick tick) const { return static_cast<std::size_t>(std::lower_bound(ticks_.begin(), ticks_.end(), tick) - ticks_.begin()); }
    bool has(std::size_t p) const { return present_.count(p) > 0; }

    void set(std::size_t p, double bpm) {
        present_.insert(p);
        base_[p] = bpm;
        // Remembers the halvings so far, so that only later ones count. A tempo of 120 set at
        // count 1 and read at count 3 gives 30.
        stamp_[p] = counts_.at(p);
    }
    // The lower bound keeps the exponent within int; a tempo halved that often is zero anyway, and
    // entries() raises it to the minimum.
    double value(std::size_t p) const { return std::ldexp(base_[p], static_cast<int>(std::max<long long>(-100000, stamp_[p] - counts_.at(p)))); }
    // The tempo in force at the position: the last entry at or before it,
    // else the first entry.
    double tempoAt(std::size_t p) const {
        // Needs at least one entry, which tempoWithFermatas ensures before its first call.
        auto it = present_.upper_bound(p);
        if (it == present_.begin()) return value(*present_.begin());
        return value(*std::prev(it));
    }
    // Both ends are left out: the start gets its own value and the end returns to normal speed.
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

// With 120 at tick 0, a fermata at 960 lasting 480 gives 60 at 960 and 120 at 1440. A second at
// 1200 of the same length gives 30 at 1200, halves the entry at 1440 to 60 and restores 120 at
// 1680.
std::vector<TempoPoint> tempoWithFermatas(std::vector<TempoPoint> events, std::vector<Fermata> fermatas) {
    std::stable_sort(events.begin(), events.end(), [](const TempoPoint& a, const TempoPoint& b) { return a.tick < b.tick; });
    std::vector<TempoPoint> tempo;
    for (const TempoPoint& e : events) {
        if (!tempo.empty() && tempo.back().tick == e.tick) tempo.back() = e;
        else tempo.push_back(e);
    }
    std::erase_if(fermatas, [](const Fermata& f) { return f.dur <= 0; });
    if (fermatas.empty()) return tempo;
    if (tempo.empty()) tempo.push_back({0, kDefaultFermataBpm});

    // One fermata per tick, the longest.
    std::sort(fermatas.begin(), fermatas.end(), [](const Fermata& a, const Fermata& b) { return a.tick != b.tick ? a.tick < b.tick : a.dur > b.dur; });
    fermatas.erase(std::unique(fermatas.begin(), fermatas.end(), [](const Fermata& a, const Fermata& b) { return a.tick == b.tick; }), fermatas.end());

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
        // Both tempos are read before anything changes; afterwards the end would pick up a halved
        // or slowed value.
        double atStart = list.tempoAt(start);
        double atEnd = list.tempoAt(end);
        list.halveBetween(start, end);
        list.set(start, atStart / kFermataSlowing);
        // A tempo already written at the end stands.
        if (!list.has(end)) list.set(end, atEnd);
    }
    return list.entries();
}

Metre fitTimeSignature(Metre written, Tick length) {
    // A whole note is 3840 ticks, so 4/4 fits a length of 3840 exactly.
    if (written.den > 0 && std::llround(written.num * (3840.0 / written.den)) == length) return written;
    // Tries the written denominator first, then finer ones: 1440 ticks under 4/4 is 1.5 quarters,
    // so it becomes 3/8. If none gives a whole count from 1 to 255, the written metre stays.
    for (int den : {written.den, 8, 16}) {
        if (den <= 0) continue;
        double n = static_cast<double>(length) / (3840.0 / den);
        if (n > 0 && n <= 255 && n == std::floor(n)) return {static_cast<int>(n), den};
    }
    return written;
}

// Compares neighbours only, so the list must come in tick order. The first key moves to tick 0:
// keys of 2 at 480, 2 at 960 and 0 at 1920 leave 2 at 0 and 0 at 1920.
std::vector<KeySignature> collapseKeys(const std::vector<KeySignature>& keys) {
    std::vector<KeySignature> out;
    for (const KeySignature& k : keys) {
        if (!out.empty() && out.back().fifths == k.fifths) continue;
        out.push_back({out.empty() ? 0 : k.tick, k.fifths});
    }
    return out;
}

std::optional<double> articulationFactor(std::string_view name) {
    if (name == "staccatissimo" || name == "spiccato") return 0.25;
    if (name == "staccato") return 0.5;
    if (name == "detached-legato") return 0.75;
    // Not the same as no factor: 1.0 keeps a whole-tick length but still stops applyLegato from
    // stretching the note.
    if (name == "tenuto") return 1.0;
    return std::nullopt;
}

}  // namespace plivora::lilypond_steps
