#include "arrange/arranger.h"

#include <algorithm>
#include <tuple>

#include "arrange/arrange_memo.h"
#include "arrange/bar_index.h"
#include "arrange/chord_recognition.h"
#include "arrange/fingers.h"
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
        if (!w.hand) {
            w.unassign();
            continue;
        }
        w.button = resolveButton(instrument.hand(*w.hand), original.assignment->button, unknown);
    }
}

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

class Arrangement {
public:
    explicit Arrangement(const Project& project)
        : project_(project),
          instrument_(*project.instrument),
          bars_(project.ppq, project.timeSignatures.get()),
          chordFits_(instrument_.leftHand) {}

    Project run() {
        notes_ = prepareNotes(project_);
        assignHands(notes_, bars_, someSourceIsRight(project_));
        resolveLockedButtons(project_, instrument_, notes_, unknown_);
        std::vector<NoteGroup> rightGroups = onsetGroups(notes_, Hand::R);
        std::vector<NoteGroup> leftGroups = onsetGroups(notes_, Hand::L);
        bool single = singleNoteChordsOn(project_, notes_);

        std::vector<NoteGroup> modeGroups;
        for (const NoteGroup& g : leftGroups)
            if (!single || g.size() > 2) modeGroups.push_back(g);
        std::vector<LeftModeChange> leftMode =
            chooseLeftModes(project_, instrument_.leftHand, notes_, modeGroups, bars_, chordFits_);
        ModeTimeline timeline(instrument_.leftHand, leftMode);
        ModeAt leftModeAt = [&timeline](Tick tick) { return timeline.at(tick); };
        const Mode* rightMode =
            instrument_.rightHand.modes().empty() ? nullptr : &instrument_.rightHand.modes().front();
        ModeAt rightModeAt = [rightMode](Tick) { return rightMode; };

        assignMelodic(instrument_.rightHand, rightModeAt, notes_, rightGroups, issues_);
        arrangeLeft(leftGroups, timeline, single);
        // Octave shifts moved some notes; order the groups as the next run,
        // which finds them moved, will.
        reorderGroups(rightGroups);
        reorderGroups(leftGroups);

        ResolvedFingering preferences = resolved(project_.fingering);
        const ArrangeMemo* previous = project_.arrangeMemo.get();
        auto memo = std::make_shared<ArrangeMemo>();
        memo->right = assignFingers(instrument_.rightHand, rightModeAt, notes_, rightGroups, preferences, issues_,
                                    previous ? previous->right.get() : nullptr);
        memo->left = assignFingers(instrument_.leftHand, leftModeAt, notes_, leftGroups, preferences, issues_,
                                   previous ? previous->left.get() : nullptr);

        Project out = project_;
        out.notes = writeBack(project_, instrument_, notes_, unknown_);
        if (!(out.leftMode.get() == leftMode)) out.leftMode = std::move(leftMode);
        out.issues = std::move(issues_);
        out.arrangeMemo = std::move(memo);
        return out;
    }

private:
    void reorderGroups(std::vector<NoteGroup>& groups) const {
        auto earlier = [&](int a, int b) {
            const WorkNote& x = notes_[static_cast<std::size_t>(a)];
            const WorkNote& y = notes_[static_cast<std::size_t>(b)];
            return std::tie(x.tick, x.pitch, a) < std::tie(y.tick, y.pitch, b);
        };
        for (NoteGroup& g : groups)
            if (!std::is_sorted(g.begin(), g.end(), earlier)) std::stable_sort(g.begin(), g.end(), earlier);
    }

    void arrangeLeft(const std::vector<NoteGroup>& groups, const ModeTimeline& timeline, bool single) {
        const Keyboard& hand = instrument_.leftHand;
        std::optional<SingleNoteChordReader> reader;
        if (single) reader.emplace(project_, notes_, bars_);
        std::vector<NoteGroup> melodic;
        std::vector<NoteGroup> stradella;
        for (const NoteGroup& g : groups) {
            const Mode* mode = timeline.at(notes_[static_cast<std::size_t>(g.front())].tick);
            if (mode && mode->hasChordButtons()) {
                if (single && g.size() <= 2)
                    assignSingleNoteChords(hand, mode->id, notes_, g, *reader, issues_);
                else
                    assignStradella(chordFits_, mode->id, notes_, g, issues_);
                stradella.push_back(g);
            } else {
                melodic.push_back(g);
            }
        }
        assignMelodic(
            hand, [&timeline](Tick tick) { return timeline.at(tick); }, notes_, melodic, issues_);
        settleStradellaColumns(hand, timeline, notes_, stradella);
    }

    const Project& project_;
    const Instrument& instrument_;
    BarIndex bars_;
    ChordFits chordFits_;
    std::vector<WorkNote> notes_;
    UnknownButtons unknown_;
    std::vector<Issue> issues_;
};

}  // namespace

Project arrange(const Project& project) {
    if (!project.instrument) return project;
    return Arrangement(project).run();
}

ProjectPtr arrange(const ProjectPtr& project) {
    return project ? std::make_shared<const Project>(arrange(*project)) : project;
}

}  // namespace plivora
