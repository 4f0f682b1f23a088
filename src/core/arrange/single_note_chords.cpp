/*
 * Decides whether the left hand is written as single notes under chord labels, and gives such
 * notes their bass or chord buttons. Without a project setting, detection needs a left-hand chord
 * label, a lone note at or above kBassBelow and few groups with three or more pitch classes. A
 * SingleNoteChordReader is built once from the labels and notes; assignSingleNoteChords then asks
 * it about each unlocked note, passes basses to assignStradella and looks up chords by label
 * quality and root. The reader only refers to the BarIndex, which must outlive it.
 */
#include "arrange/single_note_chords.h"

#include <algorithm>
#include <cmath>

#include "arrange/chord_recognition.h"
#include "arrange/stradella.h"

namespace plivora {

namespace {

// Below E3 a note is a bass; with a bass this low sounding, a higher note is a chord.
constexpr int kBassBelow = 52;

bool hasLeftChordLabel(const Project& project) {
    return std::any_of(project.labels.begin(), project.labels.end(),
                       [](const Label& l) { return l.hand == Hand::L && chordLabelRole(l.text).has_value(); });
}

// Detection over (tick, pitch) pairs of the left-hand notes that are played.
bool detected(std::vector<std::pair<Tick, int>> leftNotes) {
    // Sorting brings notes of one tick together, so each run of equal ticks below is one group.
    std::sort(leftNotes.begin(), leftNotes.end());
    std::size_t groups = 0;
    std::size_t rich = 0;
    bool singleHigh = false;
    for (std::size_t i = 0; i < leftNotes.size();) {
        std::size_t j = i;
        std::uint16_t classes = 0;
        for (; j < leftNotes.size() && leftNotes[j].first == leftNotes[i].first; ++j)
            classes |= static_cast<std::uint16_t>(1u << pitchClass(leftNotes[j].second));
        ++groups;
        // Octave doublings share a bit, so C E G C counts three classes. One rich group in 20
        // already turns detection off (20 < 20 fails), while one in 21 does not.
        if (pitchClassCount(classes) >= 3) ++rich;
        if (j - i == 1 && leftNotes[i].second >= kBassBelow) singleHigh = true;
        i = j;
    }
    // Fewer than 5 % of the groups hold three or more classes.
    return singleHigh && rich * 20 < groups;
}

}  // namespace

bool singleNoteChordsOn(const Project& project, const std::vector<WorkNote>& notes) {
    // A stored setting wins whether it is on or off; detection runs only when there is none.
    if (project.singleNoteChords) return *project.singleNoteChords;
    if (!hasLeftChordLabel(project)) return false;
    std::vector<std::pair<Tick, int>> left;
    for (const WorkNote& n : notes)
        if (n.active && n.hand == Hand::L) left.emplace_back(n.tick, n.pitch);
    return detected(std::move(left));
}

bool singleNoteChordsOn(const Project& project) {
    if (project.singleNoteChords) return *project.singleNoteChords;
    if (!hasLeftChordLabel(project)) return false;
    std::vector<std::pair<Tick, int>> left;
    for (const Note& n : project.notes)
        if (!n.ghost && !n.isSkipped() && n.hand == Hand::L) left.emplace_back(n.tick, n.pitch);
    return detected(std::move(left));
}

SingleNoteChordReader::SingleNoteChordReader(const Project& project, const std::vector<WorkNote>& notes,
                                             const BarIndex& bars)
    : bars_(bars), ppq_(project.ppq) {
    for (const Label& l : project.labels)
        if (l.hand == Hand::L)
            if (auto role = chordLabelRole(l.text)) labels_.push_back({l.tick, *role});
    // quality searches by tick and needs this order; labels on the same tick keep their project
    // order.
    std::stable_sort(labels_.begin(), labels_.end(),
                     [](const RoleLabel& a, const RoleLabel& b) { return a.tick < b.tick; });
    for (const WorkNote& n : notes) {
        if (!n.active || n.hand != Hand::L || !onBeat(n.tick)) continue;
        // try_emplace leaves an existing entry alone, so a bar's later on-beat notes can only
        // lower its pitch.
        auto [it, added] = lowestOnBeat_.try_emplace(bars_.barOf(n.tick), n.pitch);
        if (!added) it->second = std::min(it->second, n.pitch);
    }
}

bool SingleNoteChordReader::onBeat(Tick tick) const {
    Tick bar = bars_.barOf(tick);
    Tick start = bars_.barStart(bar);
    Tick offset = tick - start;
    // At 480 ticks per quarter the window is 60: offsets 0 to 59 after the bar line count, 60 does
    // not.
    const Tick window = ppq_ / 8;
    if (offset < window) return true;
    int num = bars_.signatureAt(start).num;
    // Only these numerators have a second strong point, the middle of the bar. In 4/4 at 480 ticks
    // that is 960, and offsets 901 to 1019 count.
    if (num != 4 && num != 6 && num != 12) return false;
    double half = static_cast<double>(bars_.barStart(bar + 1) - start) / 2.0;
    return std::abs(static_cast<double>(offset) - half) < static_cast<double>(window);
}

bool SingleNoteChordReader::isChord(const WorkNote& note, const std::vector<WorkNote>& notes,
                                    const NoteGroup& group) const {
    // Only pitches 52 to 54 get past the first two tests, and the context decides them. A bass in
    // the same group makes the note a chord; otherwise an on-beat note is a bass.
    if (note.pitch >= kSingleChordFrom) return true;
    if (note.pitch < kBassBelow) return false;
    for (int n : group)
        if (notes[static_cast<std::size_t>(n)].pitch < kBassBelow) return true;
    if (onBeat(note.tick)) return false;
    auto it = lowestOnBeat_.find(bars_.barOf(note.tick));
    // Off the beat, the note is a chord if it lies above the bar's lowest on-beat pitch: 53 over
    // 50 is a chord, 53 over 53 a bass. A bar with no on-beat note gives a chord.
    return it == lowestOnBeat_.end() || note.pitch > it->second;
}

std::optional<Role> SingleNoteChordReader::quality(Tick tick) const {
    Tick bar = bars_.barOf(tick);
    Tick start = bars_.barStart(bar);
    Tick stop = bars_.barStart(bar + 1);
    // The latest label at or before the tick wins if it is in the same bar, then the first later
    // label in that bar, then the one carried over from an earlier bar. With no earlier label i
    // must be -1, so that next is 0.
    std::ptrdiff_t i = lastAtOrBefore(labels_, tick);
    if (i >= 0 && labels_[static_cast<std::size_t>(i)].tick >= start) return labels_[static_cast<std::size_t>(i)].role;
    std::size_t next = static_cast<std::size_t>(i + 1);
    if (next < labels_.size() && labels_[next].tick >= start && labels_[next].tick < stop) return labels_[next].role;
    if (i >= 0) return labels_[static_cast<std::size_t>(i)].role;
    return std::nullopt;
}

void assignSingleNoteChords(const Keyboard& leftHand, std::string_view modeId, std::vector<WorkNote>& notes,
                            const NoteGroup& group, const SingleNoteChordReader& reader, std::vector<Issue>& issues) {
    ChordFits fits(leftHand);
    assignSingleNoteChords(fits, modeId, notes, group, reader, issues);
}

void assignSingleNoteChords(ChordFits& fits, std::string_view modeId, std::vector<WorkNote>& notes,
                            const NoteGroup& group, const SingleNoteChordReader& reader, std::vector<Issue>& issues) {
    const Keyboard& leftHand = fits.leftHand();
    for (int n : group) {
        WorkNote& note = notes[static_cast<std::size_t>(n)];
        if (note.locked) continue;
        if (!reader.isChord(note, notes, group)) {
            // The braces make a group holding the index n, not a group of n entries. Each bass is
            // therefore fitted alone.
            assignStradella(fits, modeId, notes, NoteGroup{n}, issues);
            continue;
        }
        auto role = reader.quality(note.tick);
        std::optional<std::size_t> button;
        if (role) button = nearestToMiddle(leftHand, modeId, *role, pitchClass(note.pitch));
        if (button) {
            note.assign(static_cast<int>(*button));
        } else {
            note.unassign();
            // The code tells two failures apart: a quality is known but no button plays it on this
            // root, or no label gives a quality.
            addIssue(issues, role ? issue::kNoChord : issue::kNoChordName, IssueLevel::Error, notes, NoteGroup{n});
        }
    }
}

}  // namespace plivora
