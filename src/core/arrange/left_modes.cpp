/*
 * Decides in which bars the left hand plays chords or free bass, and answers which mode is in
 * force at a tick. In the automatic case the groups that need free bass name candidate bars,
 * thinBars drops those with too many notes sounding, and autoModes turns the rest into a short
 * list of mode changes. ModeTimeline reads such a list by looking for the last change at or before
 * a tick, so the changes have to be in tick order.
 */
#include "arrange/left_modes.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <set>

#include "arrange/chord_recognition.h"

namespace plivora {

// The entries and the fallback are pointers into the keyboard, which has to outlive the timeline.
ModeTimeline::ModeTimeline(const Keyboard& keyboard, const std::vector<LeftModeChange>& changes) {
    if (!keyboard.modes().empty()) fallback_ = &keyboard.modes().front();
    entries_.reserve(changes.size());
    for (const LeftModeChange& c : changes) entries_.push_back({c.tick, keyboard.mode(c.mode)});
}

const Mode* ModeTimeline::at(Tick tick) const {
    std::ptrdiff_t i = lastAtOrBefore(entries_, tick);
    // The fallback serves only ticks before the first change; a change whose mode was not found
    // answers with its own null pointer.
    return i >= 0 ? entries_[static_cast<std::size_t>(i)].mode : fallback_;
}

namespace {

// Needs a keyboard with at least one mode, as front() is read when none has chord buttons.
// chooseLeftModes makes sure of it by returning early below two modes.
const Mode& stradellaModeOf(const Keyboard& keyboard) {
    for (const Mode& m : keyboard.modes())
        if (m.hasChordButtons()) return m;
    return keyboard.modes().front();
}

const Mode& freeModeOf(const Keyboard& keyboard, const Mode& stradella) {
    for (const Mode& m : keyboard.modes())
        if (m.id != stradella.id) return m;
    return stradella;
}

// A group that Stradella cannot play whole but free bass can, and that the
// user has not pinned to a button.
bool wantsFreeBass(ChordFits& fits, const Mode& stradella, const Mode& free, const std::vector<WorkNote>& notes,
                   const NoteGroup& group, std::vector<int>& pitches) {
    // The buffer belongs to the caller and is reused from group to group to spare allocations.
    pitches.clear();
    for (int n : group) {
        const WorkNote& note = notes[static_cast<std::size_t>(n)];
        if (note.locked) return false;
        if (free.buttonsForPitch(note.pitch).empty()) return false;
        pitches.push_back(note.pitch);
    }
    const std::optional<ChordFit>& fit = fits(stradella.id, pitches, FitLevel::Reduced);
    if (!fit) return true;
    // A reduced fit may leave notes out and marks each with kNoFit; one such mark means the chord
    // is not played whole.
    return std::find(fit->buttons.begin(), fit->buttons.end(), ChordFit::kNoFit) != fit->buttons.end();
}

// Keeps only the candidate bars in which at most kThinTexture of the left
// groups' notes sound at any of their onsets. A note that started before the
// bar counts only with the notes still sounding at the bar's start, so two
// sweeps over the notes answer every bar.
std::set<Tick> thinBars(const std::set<Tick>& candidates, const std::vector<WorkNote>& notes,
                        const std::vector<NoteGroup>& groups, const BarIndex& bars) {
    std::vector<const WorkNote*> sorted;
    for (const NoteGroup& g : groups)
        for (int n : g) sorted.push_back(&notes[static_cast<std::size_t>(n)]);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const WorkNote* a, const WorkNote* b) { return a->tick < b->tick; });

    // How many notes sound at each note's onset.
    std::vector<int> soundingAtOnset(sorted.size());
    // A min-heap of end ticks, so the notes that stop first are removed first.
    std::priority_queue<Tick, std::vector<Tick>, std::greater<>> ends;
    for (std::size_t i = 0; i < sorted.size();) {
        Tick t = sorted[i]->tick;
        std::size_t j = i;
        // All notes of a tick go in before the ended ones come out, so each note of a chord sees
        // the whole chord. A note ending exactly at t no longer counts.
        for (; j < sorted.size() && sorted[j]->tick == t; ++j) ends.push(sorted[j]->end());
        while (!ends.empty() && ends.top() <= t) ends.pop();
        for (std::size_t k = i; k < j; ++k) soundingAtOnset[k] = static_cast<int>(ends.size());
        i = j;
    }

    std::set<Tick> thin;
    std::priority_queue<Tick, std::vector<Tick>, std::greater<>> held;  // ends of notes begun before the bar
    std::size_t next = 0;
    // The set yields bars in rising order, which lets the position and the heap move only forward.
    for (Tick bar : candidates) {
        Tick start = bars.barStart(bar);
        Tick stop = bars.barStart(bar + 1);
        for (; next < sorted.size() && sorted[next]->tick < start; ++next) held.push(sorted[next]->end());
        while (!held.empty() && held.top() <= start) held.pop();
        bool ok = held.size() <= static_cast<std::size_t>(kThinTexture);
        // Scans with its own index and leaves `next` alone, so the following candidate still
        // collects these notes as held ones. Three held notes pass the check at the bar's start,
        // but a fourth starting beside them makes 4 and rejects the bar.
        for (std::size_t k = next; ok && k < sorted.size() && sorted[k]->tick < stop; ++k)
            ok = soundingAtOnset[k] <= kThinTexture;
        if (ok) thin.insert(bar);
    }
    return thin;
}

std::vector<LeftModeChange> autoModes(ChordFits& fits, const Mode& stradella, const Mode& free,
                                      const std::vector<WorkNote>& notes, const std::vector<NoteGroup>& groups,
                                      const BarIndex& bars) {
    std::vector<int> pitches;
    Tick lastBar = 1;
    std::set<Tick> candidates;
    for (const NoteGroup& g : groups) {
        Tick bar = bars.barOf(notes[static_cast<std::size_t>(g.front())].tick);
        lastBar = std::max(lastBar, bar);
        // One group is enough to make its bar a candidate, so the chord fit is skipped for the
        // rest of that bar.
        if (!candidates.count(bar) && wantsFreeBass(fits, stradella, free, notes, g, pitches)) candidates.insert(bar);
    }
    std::set<Tick> switched = thinBars(candidates, notes, groups, bars);

    // Only the switched bars and the bars after them can change the mode.
    std::vector<LeftModeChange> changes{{bars.barStart(1), switched.count(1) ? free.id : stradella.id}};
    // With bars 3 and 4 switched and 6 the last, the list becomes chords from bar 1, free bass
    // from 3 and chords again from 5. Bar 4 adds nothing, because bar 3 saw that its neighbour is
    // switched too.
    for (Tick bar : switched) {
        if (bar < 1 || bar > lastBar) continue;
        if (bar > 1 && changes.back().mode != free.id) changes.push_back({bars.barStart(bar), free.id});
        Tick after = bar + 1;
        if (after <= lastBar && !switched.count(after)) changes.push_back({bars.barStart(after), stradella.id});
    }
    return changes;
}

}  // namespace

std::vector<LeftModeChange> chooseLeftModes(const Project& project, const Keyboard& leftHand,
                                            const std::vector<WorkNote>& notes,
                                            const std::vector<NoteGroup>& leftGroups, const BarIndex& bars,
                                            ChordFits& fits) {
    // With fewer than two modes there is nothing to choose; a timeline built from the empty list
    // falls back to the keyboard's first mode.
    if (leftHand.modes().size() < 2) return {};
    const Mode& stradella = stradellaModeOf(leftHand);
    const Mode& free = freeModeOf(leftHand, stradella);
    LeftSystem system = project.leftSystem.value_or(LeftSystem::Auto);
    // Manual without any stored change falls through to the automatic choice.
    if (system == LeftSystem::Manual && !project.leftMode.empty()) return project.leftMode.get();
    if (system == LeftSystem::Ready) return {{0, stradella.id}};
    if (system == LeftSystem::Free) return {{0, free.id}};
    return autoModes(fits, stradella, free, notes, leftGroups, bars);
}

}  // namespace plivora
