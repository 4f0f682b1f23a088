/*
 * Derives chord labels and ghost bass notes from a written-out left hand. Notes struck at the same
 * tick form a group, and the groups are walked in time order while the last bass and last chord
 * are carried along. A group of a single pitch class updates the bass; a recognised chord gives a
 * label when its name changes, and a ghost on its root when it sounds over a different bass. Both
 * are collected first and put into a copy of the project at the end.
 */
#include "arrange/chord_labels.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "arrange/bar_index.h"
#include "arrange/chord_recognition.h"
#include "arrange/single_note_chords.h"

namespace plivora {

namespace {

// The ordering is needed for the keys of the seen set, and equality for spotting a change of
// chord.
struct ChordName {
    int root = 0;
    std::string name;
    friend auto operator<=>(const ChordName&, const ChordName&) = default;
};

std::string_view labelOf(Role role) {
    switch (role) {
        case Role::Major:
            return "M";
        case Role::Minor:
            return "m";
        case Role::Seventh:
            return "7";
        case Role::Diminished:
            return "зм";
        default:
            return "";
    }
}

// The name of a written-out chord: three or more classes forming a chord of the table.
std::optional<ChordName> chordName(const std::vector<const Note*>& notes, std::size_t from) {
    // One bit for each pitch class, so octave doublings collapse: 48, 52, 55 and 60 set bits 0, 4
    // and 7, which makes three classes from four notes.
    PitchClassSet set = 0;
    for (std::size_t k = from; k < notes.size(); ++k)
        set |= static_cast<PitchClassSet>(1u << pitchClass(notes[k]->pitch));
    if (pitchClassCount(set) < 3) return std::nullopt;
    auto match = exactChord(set);
    if (!match) return std::nullopt;
    return ChordName{match->root, std::string(labelOf(match->role))};
}

// The left-hand notes that are played, by exact tick, each group ascending by pitch.
std::vector<std::vector<const Note*>> leftGroupsByTick(const Project& project) {
    // Notes a single tick apart land in different groups. The pointers refer into the project's
    // note list, so the groups must not outlive it.
    std::map<Tick, std::vector<const Note*>> byTick;
    for (const Note& n : project.notes)
        if (n.hand == Hand::L && !n.ghost && !n.isSkipped()) byTick[n.tick].push_back(&n);
    std::vector<std::vector<const Note*>> groups;
    groups.reserve(byTick.size());
    for (auto& [tick, group] : byTick) {
        std::stable_sort(group.begin(), group.end(), [](const Note* a, const Note* b) { return a->pitch < b->pitch; });
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace

Project deriveChordLabels(const Project& project) {
    // Existing labels or ghosts suppress only their own kind; with both present there is nothing
    // left to derive.
    const bool hadLabels = !project.labels.empty();
    const bool hadGhosts =
        std::any_of(project.notes.begin(), project.notes.end(), [](const Note& n) { return n.ghost; });
    if (hadLabels && hadGhosts) return project;

    BarIndex bars(project.ppq, project.timeSignatures.get());
    std::optional<int> lastBass;
    std::map<int, int> bassByClass;
    std::optional<ChordName> lastChord;
    std::set<std::tuple<Tick, int, ChordName>> seen;
    int nextId = nextNoteId(project);
    std::vector<Label> labels;
    std::vector<Note> ghosts;

    for (const auto& p : leftGroupsByTick(project)) {
        const Note& lowest = *p.front();
        std::optional<ChordName> aboveLowest = p.size() > 1 ? chordName(p, 1) : std::nullopt;
        // The lowest note counts as a bass of its own when at least three notes lie above it and
        // it is either an octave or more below them or of the same class as the root of their
        // chord. In 36, 48, 52, 55 the gap is 12, so the chord is read from 48 up.
        bool separateBass = p.size() > 3 && (p[1]->pitch - p[0]->pitch >= 12 ||
                                             (aboveLowest && aboveLowest->root == pitchClass(lowest.pitch)));
        std::size_t upperFrom = separateBass ? 1 : 0;
        auto name = chordName(p, upperFrom);
        if (!name) {
            // A lone note or an octave doubling is remembered as the bass; other groups without a
            // chord leave it as it was.
            bool oneClass = std::all_of(
                p.begin(), p.end(), [&](const Note* n) { return pitchClass(n->pitch) == pitchClass(lowest.pitch); });
            if (oneClass) {
                lastBass = lowest.pitch;
                bassByClass[pitchClass(lowest.pitch)] = lowest.pitch;
            }
            continue;
        }
        if (separateBass) {
            lastBass = lowest.pitch;
            bassByClass[pitchClass(lowest.pitch)] = lowest.pitch;
        }
        if (!hadLabels && lastChord != name) {
            labels.push_back({lowest.tick, Hand::L, name->name});
            lastChord = name;
        }
        // A ghost needs a chord without its own separate bass, an earlier bass to relate to, and a
        // root that differs from that bass.
        if (hadGhosts || separateBass || !lastBass || pitchClass(*lastBass) == name->root) continue;
        // The same chord over the same bass class gets one ghost in a bar, however often it is
        // struck.
        auto key = std::make_tuple(bars.barOf(lowest.tick), pitchClass(*lastBass), *name);
        if (!seen.insert(key).second) continue;
        const Note& upperLowest = *p[upperFrom];
        Note ghost;
        ghost.id = nextId++;
        ghost.tick = upperLowest.tick;
        ghost.dur = upperLowest.dur;
        auto recorded = bassByClass.find(name->root);
        // Prefers the pitch last heard as a bass on this root. Otherwise it takes the nearest one,
        // from 6 below to 5 above the last bass: from 43 (class 7) to root 0, (0 - 7 + 18) % 12 -
        // 6 = 5 gives 48. Adding 18 keeps the dividend positive.
        ghost.pitch = recorded != bassByClass.end() ? recorded->second
                                                    : *lastBass + ((name->root - pitchClass(*lastBass) + 18) % 12) - 6;
        ghost.source = upperLowest.source;
        ghost.hand = Hand::L;
        ghost.ghost = true;
        ghosts.push_back(std::move(ghost));
    }

    Project out = project;
    if (!labels.empty()) {
        // The import was arranged without these labels; keep reading the left
        // hand that way, or the first unrelated edit would start reading its
        // higher basses as single-note chords.
        if (!out.singleNoteChords) out.singleNoteChords = singleNoteChordsOn(project);
        out.labels = std::move(labels);
    }
    if (!ghosts.empty()) {
        std::vector<Note> all = project.notes.toVector();
        all.insert(all.end(), std::make_move_iterator(ghosts.begin()), std::make_move_iterator(ghosts.end()));
        // Ghosts were appended, so the stable sort puts them behind existing notes of equal tick
        // and pitch.
        std::stable_sort(all.begin(), all.end(), [](const Note& a, const Note& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.pitch < b.pitch;
        });
        out.notes = NoteList(std::move(all));
    }
    return out;
}

// Unlike arrange, this needs a pointer that is not null.
ProjectPtr deriveChordLabels(const ProjectPtr& project) {
    Project derived = deriveChordLabels(*project);
    // Unchanged: hand back the very same value.
    if (derived.labels.sharesWith(project->labels) && derived.notes == project->notes &&
        derived.singleNoteChords == project->singleNoteChords)
        return project;
    return std::make_shared<const Project>(std::move(derived));
}

}  // namespace plivora
