/*
 * Turns the entries a notated reader gathered into the notes that are played. Graces are settled
 * first: attachGraces gives them time at the start of a main note, placeGracesAfter takes it from
 * the end, and settleLeftoverGraces chooses between the two for graces still waiting. finishNotes
 * then applies legato, articulations, arpeggios and ornaments, each step working on the ticks and
 * lengths the one before left. Attached graces and ornament notes are tied to their written note
 * by a shared Origin.
 */
#include "import/notated/note_entries.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "import/notated/notated_words.h"
#include "project/ornament_expansion.h"

namespace plivora {

namespace {

PlayedNote played(const ImportedNote& n) { return {n.tick, n.dur, n.pitch, n.source, n.fingering}; }

// Rounds to whole ticks and keeps at least one, so a length of 0.3 is recorded as 1.
WrittenNote written(const ImportedNote& n) {
    return {static_cast<Tick>(std::llround(n.tick)), std::max<Tick>(1, std::llround(n.dur)), n.pitch};
}

std::string formatTick(double tick) {
    // A whole tick prints without a fraction: 480.0 gives "480", 480.5 gives "480.5". The bound
    // keeps the cast within range; larger values, infinity and NaN go to to_chars.
    if (tick == std::floor(tick) && std::abs(tick) < 9e15) return std::to_string(static_cast<long long>(tick));
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, tick);
    return std::string(buffer, error == std::errc() ? end : buffer);
}

// Slurred notes last until the next note of their voice begins.
void applyLegato(std::vector<NoteEntry>& entries) {
    // The voices hold indices, so sorting them by tick leaves the order of the entries alone.
    std::map<std::string, std::vector<std::size_t>> voices;
    for (std::size_t i = 0; i < entries.size(); ++i) voices[entries[i].key].push_back(i);
    for (auto& [key, members] : voices) {
        std::stable_sort(members.begin(), members.end(),
                         [&](std::size_t a, std::size_t b) { return entries[a].note.tick < entries[b].note.tick; });
        // Moves forward only, which works because the members are sorted by tick. It stops at the
        // first member that starts strictly later, so the notes of a chord do not count as each
        // other's successor: with starts 0, 0 and 480, both first notes reach to 480.
        std::size_t next = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            ImportedNote& note = entries[members[i]].note;
            while (next < members.size() && (next <= i || entries[members[next]].note.tick <= note.tick)) ++next;
            // A written articulation wins over the slur, and the last note of a voice has nothing
            // to reach to.
            if (!entries[members[i]].legato || entries[members[i]].articulation || next == members.size()) continue;
            // Only lengthens: a note of 480 ticks whose successor starts after 240 keeps its 480.
            note.dur = std::max(note.dur, entries[members[next]].note.tick - note.tick);
        }
    }
}

void applyArticulations(NoteEntry& e) {
    ImportedNote& note = e.note;
    if (e.articulation && *e.articulation <= kStaccatoThreshold) {
        note.articulations.push_back(Articulation::Staccato);
    } else if (e.articulation && !e.tied) {
        // Factors above the threshold scale the length, rounded to a whole tick and never below
        // one: 0.75 of 480 gives 360. A note with a tie leaving it keeps its length.
        note.dur = std::max(1.0, std::floor(note.dur * *e.articulation + 0.5));
    }
    if (e.accent) note.articulations.push_back(Articulation::Accent);
    note.slurStart = e.slurStart;
    note.slurEnd = e.slurEnd;
}

// The notes of one arpeggiated chord of a staff start one after another.
void applyArpeggios(std::vector<NoteEntry>& entries) {
    // Only entries with exactly the same tick form a chord, and a missing staff number counts as
    // 1.
    std::map<std::pair<double, int>, std::vector<std::size_t>> chords;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].arpeggio) chords[{entries[i].note.tick, entries[i].note.source.staff.value_or(1)}].push_back(i);
    for (auto& [at, members] : chords) {
        // The chord rolls upwards, from the lowest pitch to the highest.
        std::stable_sort(members.begin(), members.end(),
                         [&](std::size_t a, std::size_t b) { return entries[a].note.pitch < entries[b].note.pitch; });
        for (std::size_t i = 0; i < members.size(); ++i) {
            // What is added to the start is taken from the length, so the end stays in place.
            // Three notes of 480 ticks shift by 0, 60 and 120; in a chord of 100-tick notes the
            // second and third both stop at 50, half their length.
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
    // If one pitch of the expansion leaves the MIDI range 0 to 127, the entry is played as a
    // single plain note and its origin does not receive the ornament.
    if (!playable(notes)) {
        e.note.origin = e.origin;
        out.push_back(std::move(e.note));
        return;
    }
    // Checked before the notes are built, since one entry can grow into many.
    checkNoteLimit(out.size() + notes.size(), limit);
    // An origin made by attachGraces already records the written note as it was before the graces
    // took their time, so only the ornament is added to it.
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
        n.tuplet = e.note.tuplet;
        if (n.pitch == e.note.pitch) n.alter = e.note.alter;
        if (k == 0) {
            n.articulations = e.note.articulations;
            n.slurStart = e.note.slurStart;
        }
        if (k + 1 == notes.size()) n.slurEnd = e.note.slurEnd;
        n.origin = e.origin;
        out.push_back(std::move(n));
    }
}

}  // namespace

std::string originGroup(double tick, int pitch, const SourceRef& source) {
    return formatTick(tick) + ":" + std::to_string(pitch) + ":" + sourceKey(source);
}

// `entry` must not be an element of `out`: appending can move the list's storage and leave the
// reference dangling.
void attachGraces(NoteEntry& entry, const std::vector<WaitingGrace>& graces, std::vector<NoteEntry>& out) {
    if (graces.empty()) return;
    auto origin = std::make_shared<Origin>();
    // The group and the written note are taken now, because the entry's tick and length are
    // overwritten at the end.
    origin->group = originGroup(entry.note.tick, entry.note.pitch, entry.note.source);
    Graces written;
    for (const WaitingGrace& g : graces) written.pitches.push_back(g.pitch);
    // The first grace decides the slash for the whole run.
    written.slash = graces.front().slash;
    origin->graces = written;
    origin->fifths = entry.fifths;
    origin->written = plivora::written(entry.note);

    std::vector<PlayedNote> notes = expandGraces(played(entry.note), written, kPpq);
    // The last note of the expansion is the main note itself, so the loop stops before it. The
    // others match `graces` by position, which is how each gets its own fingering back.
    for (std::size_t k = 0; k + 1 < notes.size(); ++k) {
        NoteEntry grace;
        grace.note.tick = notes[k].tick;
        grace.note.dur = notes[k].dur;
        grace.note.pitch = notes[k].pitch;
        grace.note.source = notes[k].source;
        grace.note.fingering = graces[k].fingering;
        grace.origin = origin;
        grace.key = entry.key;
        grace.fifths = entry.fifths;
        grace.grace = true;
        out.push_back(std::move(grace));
    }
    entry.note.tick = notes.back().tick;
    entry.note.dur = notes.back().dur;
    entry.origin = origin;
}

void placeGracesAfter(std::vector<NoteEntry>& entries, std::size_t earlier, const std::vector<WaitingGrace>& graces) {
    if (graces.empty()) return;
    const double n = static_cast<double>(graces.size());
    // Reserved before `main` is bound, since growing the list would invalidate the reference.
    entries.reserve(entries.size() + graces.size());
    NoteEntry& main = entries[earlier];
    // The graces take at most half of the main note. Two graces after 480 ticks get 240 in all,
    // leaving the main note 240; after 300 ticks they share 150 and last 75 each.
    double total = std::min(kAfterGraceTicks * n, main.note.dur / 2);
    main.note.dur = std::max(1.0, main.note.dur - std::floor(total + 0.5));
    const double end = main.note.tick + main.note.dur;
    const NoteEntry model = main;
    for (std::size_t i = 0; i < graces.size(); ++i) {
        NoteEntry g;
        // Each start is worked out from `end` and then rounded, so that rounding errors do not add
        // up along the run.
        g.note.tick = std::floor(end + static_cast<double>(i) * total / n + 0.5);
        g.note.dur = std::max(1.0, std::floor(total / n + 0.5));
        g.note.pitch = graces[i].pitch;
        g.note.source = model.note.source;
        g.note.fingering = graces[i].fingering;
        g.key = model.key;
        g.fifths = model.fifths;
        g.grace = true;
        entries.push_back(std::move(g));
    }
}

namespace {

// The voice is not compared, which lets graces move to another voice of their staff.
bool sameStaff(const SourceRef& a, const SourceRef& b) {
    return a.track == b.track && a.part == b.part && a.staff.value_or(1) == b.staff.value_or(1);
}

// The entry the graces lead into: the first main note of their staff at or
// after them that has no graces yet.
std::optional<std::size_t> nextInStaff(const std::vector<NoteEntry>& entries, const LeftoverGraces& left) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const NoteEntry& e = entries[i];
        // attachGraces sets `origin`, so a main note that has one is passed over and does not
        // receive a second run.
        if (e.grace || e.origin || e.note.tick < left.tick || !sameStaff(e.note.source, left.source)) continue;
        // On equal ticks the entry that comes first in the list is kept.
        if (!best || e.note.tick < entries[*best].note.tick) best = i;
    }
    return best;
}

// The main note the graces follow: the latest to start at or before them (of
// those, the longest), in their staff or in any.
std::optional<std::size_t> previousNote(const std::vector<NoteEntry>& entries, const LeftoverGraces& left,
                                        bool anyStaff) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const NoteEntry& e = entries[i];
        if (e.grace || e.note.tick > left.tick || (!anyStaff && !sameStaff(e.note.source, left.source))) continue;
        const ImportedNote* b = best ? &entries[*best].note : nullptr;
        if (!b || e.note.tick > b->tick || (e.note.tick == b->tick && e.note.dur > b->dur)) best = i;
    }
    return best;
}

}  // namespace

void settleLeftoverGraces(std::vector<NoteEntry>& entries, std::vector<LeftoverGraces> leftovers) {
    // Earlier graces choose first. With runs left at 0 and 480 and main notes at 480 and 960, the
    // first run takes the note at 480, and the second, finding it served, takes the one at 960.
    std::stable_sort(leftovers.begin(), leftovers.end(),
                     [](const LeftoverGraces& a, const LeftoverGraces& b) { return a.tick < b.tick; });
    for (const LeftoverGraces& left : leftovers) {
        if (left.graces.empty()) continue;
        if (std::optional<std::size_t> next = nextInStaff(entries, left)) {
            NoteEntry main = entries[*next];  // attachGraces appends to the list it lives in
            attachGraces(main, left.graces, entries);
            // The index still holds, because attachGraces only appends.
            entries[*next] = std::move(main);
        } else if (std::optional<std::size_t> before = previousNote(entries, left, false)) {
            placeGracesAfter(entries, *before, left.graces);
        } else if (std::optional<std::size_t> any = previousNote(entries, left, true)) {
            placeGracesAfter(entries, *any, left.graces);
        }
    }
}

void settleLeftoverGraces(std::vector<NoteEntry>& entries, std::map<std::string, LeftoverGraces>& waiting) {
    std::vector<LeftoverGraces> leftovers;
    // The map yields the runs by voice key, and the stable sort that follows keeps that order for
    // runs at the same tick.
    for (auto& [key, graces] : waiting) leftovers.push_back(std::move(graces));
    waiting.clear();
    settleLeftoverGraces(entries, std::move(leftovers));
}

std::vector<ImportedNote> finishNotes(std::vector<NoteEntry> entries, std::size_t limit) {
    checkNoteLimit(entries.size(), limit);
    // The order matters. Legato measures to the next start before arpeggios shift it, and
    // ornaments come last so that they divide the final length.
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
        // Counted again for each note, because ornaments before it may have added more notes than
        // there were entries.
        checkNoteLimit(out.size() + 1, limit);
        // Shared, not copied: an ornament on the main note, added later,
        // reaches the grace notes already delivered.
        e.note.origin = e.origin;
        out.push_back(std::move(e.note));
    }
    return out;
}

}  // namespace plivora
