/*
 * Arranges a project on one list of work notes that the steps rewrite in place: notes get hands,
 * locked button ids become numbers, then each hand gets its buttons and, from those, its fingers.
 * Before the passes run, each hand's notes and settings are compared with the previous run's memo,
 * and a hand that matches has its results restored instead. Inputs must therefore be captured
 * before a pass writes, and results after the last one. At the end the changed notes, issues,
 * left-hand modes and a new memo go into a copy of the project.
 */
#include "arrange/arranger.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "arrange/arrange_memo.h"
#include "arrange/bar_index.h"
#include "arrange/chord_recognition.h"
#include "arrange/fingers.h"
#include "arrange/hand_memo.h"
#include "arrange/hands.h"
#include "arrange/left_modes.h"
#include "arrange/melodic.h"
#include "arrange/single_note_chords.h"
#include "arrange/stradella.h"
#include "arrange/work_note.h"

namespace plivora {

namespace {

bool someSourceIsRight(const Project& project) {
    return std::any_of(project.sourceHands.begin(), project.sourceHands.end(),
                       [](const auto& entry) { return entry.second == SourceHand::R; });
}

// Locked buttons are named by id in the project; the arranger works with numbers.
void resolveLockedButtons(const Project& project, const Instrument& instrument, std::vector<WorkNote>& notes,
                          UnknownButtons& unknown) {
    for (WorkNote& w : notes) {
        if (!w.locked) continue;
        const Note& original = project.notes[w.index];
        // Without a hand there is no keyboard to look the button up on, so the assignment is given
        // up.
        if (!w.hand) {
            w.unassign();
            continue;
        }
        // Relies on a locked work note coming from a note with an assignment. The same unknown
        // table goes to buttonId in writeBack, which has to turn these numbers back into ids.
        w.button = resolveButton(instrument.hand(*w.hand), original.assignment->button, unknown);
    }
}

// An unassigned work note matches only a note without an assignment; otherwise button id, finger
// and lock must all agree.
bool sameAssignment(const std::optional<Assignment>& a, const WorkNote& w, std::string_view button) {
    if (!w.assigned) return !a.has_value();
    return a && a->button == button && a->finger == w.finger && a->locked == w.locked;
}

// Writes back what changed; untouched notes keep their storage.
NoteList writeBack(const Project& project, const Instrument& instrument, const std::vector<WorkNote>& notes,
                   const UnknownButtons& unknown) {
    NoteList::Editor editor(project.notes);
    for (const WorkNote& w : notes) {
        const Note& original = editor[w.index];
        // An assigned note without a hand has no keyboard to name its button, so its id is empty.
        // The view is copied into a string only if the note is written.
        std::string_view button =
            w.assigned && w.hand ? buttonId(instrument.hand(*w.hand), w.button, unknown) : std::string_view();
        bool same =
            original.hand == w.hand && original.pitch == w.pitch && sameAssignment(original.assignment, w, button);
        if (same) continue;
        Note& note = editor.mut(w.index);
        note.hand = w.hand;
        note.pitch = w.pitch;
        if (w.assigned)
            note.assignment = Assignment{std::string(button), w.finger, w.locked};
        else
            note.assignment.reset();
    }
    return editor.finish();
}

// The two finger bits tell a missing value from a stored 0, since the memo's entries hold
// value_or(0). An assigned, unlocked note with a finger set but none from the file has flags 1 + 4
// = 5.
constexpr std::uint8_t kAssigned = 1;
constexpr std::uint8_t kLocked = 2;
constexpr std::uint8_t kFinger = 4;     // a finger is set
constexpr std::uint8_t kFingering = 8;  // the file wrote a finger

std::uint8_t flagsOf(const WorkNote& w) {
    return static_cast<std::uint8_t>((w.assigned ? kAssigned : 0) | (w.locked ? kLocked : 0) |
                                     (w.finger ? kFinger : 0) | (w.fingering ? kFingering : 0));
}

// One hand's part of an arrangement: its notes as its passes read them, and
// the earlier run's results when that run read the same.
struct HandRun {
    // positions[k], input[k] and the memo's results[k] belong to the same note.
    std::vector<std::size_t> positions;  // of the hand's active notes among the work notes
    std::vector<HandNote> input;
    HandSettings settings;
    // Not owning: the project being arranged keeps this memo alive through its arrangeMemo.
    const HandMemo* earlier = nullptr;
    // Set only when the settings and all input notes match. The three members below then stay
    // empty, and the issue accessors read the memo instead.
    std::shared_ptr<const HandMemo> reused;
    std::vector<Issue> placing;
    std::vector<Issue> fingering;
    std::shared_ptr<const SearchMemo> search;

    HandRun(const std::vector<WorkNote>& notes, Hand hand, HandSettings handSettings,
            const std::shared_ptr<const HandMemo>& previous)
        : settings(std::move(handSettings)), earlier(previous.get()) {
        std::size_t count = 0;
        for (const WorkNote& w : notes) count += w.active && w.hand == hand ? 1 : 0;
        positions.reserve(count);
        input.reserve(count);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const WorkNote& w = notes[i];
            if (!w.active || w.hand != hand) continue;
            positions.push_back(i);
            input.push_back(
                {w.tick, w.dur, w.id, w.pitch, w.button, w.finger.value_or(0), w.fingering.value_or(0), flagsOf(w)});
        }
        // One changed note or setting gives up the results of the whole hand, but earlier stays
        // set and still serves the fingering search and the building of the new memo.
        if (previous && previous->settings == settings && previous->notes.holds(input)) reused = previous;
    }

    const SearchMemo* earlierSearch() const { return earlier ? earlier->search.get() : nullptr; }
    const std::vector<Issue>& placingIssues() const { return reused ? reused->placing : placing; }
    const std::vector<Issue>& fingeringIssues() const { return reused ? reused->fingering : fingering; }

    // Writes the earlier run's results onto the notes.
    void restore(std::vector<WorkNote>& notes) const {
        // Needs reused to be set. Because the input matched, there is one result for each
        // position, in the same order.
        for (std::size_t k = 0; k < positions.size(); ++k) {
            const HandResult& r = reused->results[k];
            WorkNote& w = notes[positions[k]];
            w.assigned = (r.flags & kAssigned) != 0;
            w.locked = (r.flags & kLocked) != 0;
            w.button = r.button;
            w.pitch = r.pitch;
            w.finger = (r.flags & kFinger) != 0 ? std::optional<int>(r.finger) : std::nullopt;
        }
    }

    // Call once, after the hand's passes, as it moves settings and search away. The notes stored
    // are those read before the passes, the results those standing after them: the next run
    // compares with the former and restores the latter. A reused memo is passed on as it is, and
    // the leftMode argument is then ignored.
    std::shared_ptr<const HandMemo> memo(const std::vector<WorkNote>& notes, std::vector<LeftModeChange> leftMode) {
        if (reused) return reused;
        std::vector<HandResult> results;
        results.reserve(positions.size());
        for (std::size_t i : positions) {
            const WorkNote& w = notes[i];
            results.push_back({w.button, w.pitch, w.finger.value_or(0), flagsOf(w)});
        }
        auto made = std::make_shared<HandMemo>();
        made->settings = std::move(settings);
        made->notes = SharedBlocks<HandNote>(input, earlier ? &earlier->notes : nullptr);
        made->results = SharedBlocks<HandResult>(results, earlier ? &earlier->results : nullptr);
        made->placing = placing;
        made->fingering = fingering;
        made->leftMode = std::move(leftMode);
        made->search = std::move(search);
        return made;
    }
};

// Holds references to the project and its instrument, so both must outlive it and the instrument
// must exist. instrument_ has to stay declared before chordFits_, which is built from it.
class Arrangement {
public:
    explicit Arrangement(const Project& project)
        : project_(project),
          instrument_(*project.instrument),
          bars_(project.ppq, project.timeSignatures.get()),
          chordFits_(instrument_.leftHand) {}

    Project run() {
        notes_ = prepareNotes(project_);
        // Hands come before locked buttons, because a button id is looked up on the keyboard of
        // the note's hand.
        assignHands(notes_, bars_, someSourceIsRight(project_));
        resolveLockedButtons(project_, instrument_, notes_, unknown_);
        bool single = singleNoteChordsOn(project_, notes_);
        ResolvedFingering preferences = resolved(project_.fingering);

        // A hand whose notes and settings are those of the last run keeps its
        // results; only the other hand is arranged again.
        const ArrangeMemo* previous = project_.arrangeMemo.get();
        // What only the left hand depends on is left empty here, so that a change of metre, left
        // system, manual modes or labels does not cost the right hand its earlier results.
        HandSettings rightSettings{project_.instrument, preferences, 0, {}, std::nullopt, {}, false, {}};
        HandSettings leftSettings = rightSettings;
        leftSettings.ppq = project_.ppq;
        leftSettings.timeSignatures = project_.timeSignatures;
        leftSettings.leftSystem = project_.leftSystem;
        // Modes count as a setting only when chosen by hand. Otherwise they are a result that run
        // writes into the project, and comparing them would make a run's own output look like a
        // changed input. Labels likewise count only while single-note chords are on.
        if (project_.leftSystem == LeftSystem::Manual) leftSettings.manualModes = project_.leftMode;
        leftSettings.singleNoteChords = single;
        if (single) leftSettings.labels = project_.labels;
        // Both hands are captured here, before any pass writes to notes_.
        HandRun right(notes_, Hand::R, std::move(rightSettings), previous ? previous->right : nullptr);
        HandRun left(notes_, Hand::L, std::move(leftSettings), previous ? previous->left : nullptr);

        // The right hand stays in its keyboard's first mode at every tick; a keyboard without
        // modes gives null.
        const Mode* rightMode =
            instrument_.rightHand.modes().empty() ? nullptr : &instrument_.rightHand.modes().front();
        ModeAt rightModeAt = [rightMode](Tick) { return rightMode; };
        if (right.reused) {
            right.restore(notes_);
        } else {
            std::vector<NoteGroup> groups = onsetGroups(notes_, Hand::R);
            assignMelodic(instrument_.rightHand, rightModeAt, notes_, groups, right.placing);
            // Octave shifts moved some notes; order the groups as the next
            // run, which finds them moved, will.
            reorderGroups(groups);
            right.search = assignFingers(instrument_.rightHand, rightModeAt, notes_, groups, preferences,
                                         right.fingering, right.earlierSearch());
        }

        std::vector<LeftModeChange> leftMode;
        if (left.reused) {
            left.restore(notes_);
            leftMode = left.reused->leftMode;
        } else {
            std::vector<NoteGroup> groups = onsetGroups(notes_, Hand::L);
            std::vector<NoteGroup> modeGroups;
            // With single-note chords on, groups of one or two notes have no say in the choice of
            // mode: a group of 2 is left out, a group of 3 counts. arrangeLeft draws the same
            // line, so the two limits must change together.
            for (const NoteGroup& g : groups)
                if (!single || g.size() > 2) modeGroups.push_back(g);
            leftMode = chooseLeftModes(project_, instrument_.leftHand, notes_, modeGroups, bars_, chordFits_);
            ModeTimeline timeline(instrument_.leftHand, leftMode);
            arrangeLeft(groups, timeline, single, left.placing);
            reorderGroups(groups);
            ModeAt leftModeAt = [&timeline](Tick tick) { return timeline.at(tick); };
            left.search = assignFingers(instrument_.leftHand, leftModeAt, notes_, groups, preferences, left.fingering,
                                        left.earlierSearch());
        }

        std::vector<Issue> issues;
        // Placing issues of both hands come before fingering issues, the right hand first in each
        // pair. Reading through the accessors keeps this order the same for restored and newly
        // arranged hands.
        for (const auto* list :
             {&right.placingIssues(), &left.placingIssues(), &right.fingeringIssues(), &left.fingeringIssues()})
            issues.insert(issues.end(), list->begin(), list->end());

        auto memo = std::make_shared<ArrangeMemo>();
        memo->right = right.memo(notes_, {});
        // Takes a copy of leftMode, which is still needed for the output below.
        memo->left = left.memo(notes_, leftMode);

        Project out = project_;
        out.notes = writeBack(project_, instrument_, notes_, unknown_);
        // Equal modes leave the project's own list in place, still shared with the input.
        if (!(out.leftMode.get() == leftMode)) out.leftMode = std::move(leftMode);
        out.issues = std::move(issues);
        out.arrangeMemo = std::move(memo);
        return out;
    }

private:
    // Sorts by tick, then pitch, with the note's index as the last key so that no two notes tie.
    // If a group at one tick holds pitches 60 and 64 and the second was shifted down to 52, the
    // order becomes 52, 60.
    void reorderGroups(std::vector<NoteGroup>& groups) const {
        auto earlier = [&](int a, int b) {
            const WorkNote& x = notes_[static_cast<std::size_t>(a)];
            const WorkNote& y = notes_[static_cast<std::size_t>(b)];
            return std::tie(x.tick, x.pitch, a) < std::tie(y.tick, y.pitch, b);
        };
        for (NoteGroup& g : groups)
            if (!std::is_sorted(g.begin(), g.end(), earlier)) std::stable_sort(g.begin(), g.end(), earlier);
    }

    // The mode at a group's first note decides its path, so groups must not be empty. Groups under
    // a mode with chord buttons are placed one by one in the loop, while the others are gathered
    // and placed together afterwards.
    void arrangeLeft(const std::vector<NoteGroup>& groups, const ModeTimeline& timeline, bool single,
                     std::vector<Issue>& issues) {
        const Keyboard& hand = instrument_.leftHand;
        std::optional<SingleNoteChordReader> reader;
        // Built only when single is on, which is also the only case where the loop dereferences
        // it.
        if (single) reader.emplace(project_, notes_, bars_);
        std::vector<NoteGroup> melodic;
        std::vector<NoteGroup> stradella;
        for (const NoteGroup& g : groups) {
            const Mode* mode = timeline.at(notes_[static_cast<std::size_t>(g.front())].tick);
            if (mode && mode->hasChordButtons()) {
                if (single && g.size() <= 2)
                    assignSingleNoteChords(chordFits_, mode->id, notes_, g, *reader, issues);
                else
                    assignStradella(chordFits_, mode->id, notes_, g, issues);
                stradella.push_back(g);
            } else {
                melodic.push_back(g);
            }
        }
        assignMelodic(
            hand, [&timeline](Tick tick) { return timeline.at(tick); }, notes_, melodic, issues);
        // Must follow the loop, since it works on the groups that were given their buttons there.
        settleStradellaColumns(hand, timeline, notes_, stradella);
    }

    const Project& project_;
    const Instrument& instrument_;
    BarIndex bars_;
    ChordFits chordFits_;
    std::vector<WorkNote> notes_;
    UnknownButtons unknown_;
};

}  // namespace

// Without an instrument there is no keyboard to arrange for, so the project comes back unchanged,
// with its old issues and memo.
Project arrange(const Project& project) {
    if (!project.instrument) return project;
    return Arrangement(project).run();
}

// A null pointer is handed back. Anything else yields a new object, even when the arrangement
// changed nothing.
ProjectPtr arrange(const ProjectPtr& project) {
    return project ? std::make_shared<const Project>(arrange(*project)) : project;
}

}  // namespace plivora
