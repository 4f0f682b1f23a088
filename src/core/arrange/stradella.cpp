/*
 * Gives a left-hand onset group its Stradella buttons, and later picks among the copies of each
 * button. assignStradella orders the unlocked notes by pitch, asks ChordFits for a fit and writes
 * the buttons back by position. settleStradellaColumns must run after that, with the groups in
 * playing order, because it reads the assigned buttons and carries the hand's column from note to
 * note.
 */
#include "arrange/stradella.h"

#include <algorithm>
#include <cmath>

#include "arrange/chord_recognition.h"

namespace plivora {

void assignStradella(const Keyboard& leftHand, std::string_view modeId, std::vector<WorkNote>& notes,
                     const NoteGroup& group, std::vector<Issue>& issues) {
    ChordFits fits(leftHand);
    assignStradella(fits, modeId, notes, group, issues);
}

void assignStradella(ChordFits& fits, std::string_view modeId, std::vector<WorkNote>& notes, const NoteGroup& group,
                     std::vector<Issue>& issues) {
    NoteGroup free;
    for (int n : group)
        if (!notes[static_cast<std::size_t>(n)].locked) free.push_back(n);
    if (free.empty()) return;
    // pitches and fit->buttons follow the order of free, so it must not change after this sort.
    std::stable_sort(free.begin(), free.end(), [&](int a, int b) {
        return notes[static_cast<std::size_t>(a)].pitch < notes[static_cast<std::size_t>(b)].pitch;
    });
    std::vector<int> pitches;
    pitches.reserve(free.size());
    for (int n : free) pitches.push_back(notes[static_cast<std::size_t>(n)].pitch);

    const std::optional<ChordFit>& fit = fits(modeId, pitches, FitLevel::Reduced);
    if (!fit) {
        for (int n : free) notes[static_cast<std::size_t>(n)].unassign();
        addIssue(issues, issue::kNoChord, IssueLevel::Error, notes, free);
        return;
    }
    NoteGroup leftOut;
    for (std::size_t k = 0; k < free.size(); ++k) {
        WorkNote& note = notes[static_cast<std::size_t>(free[k])];
        if (fit->buttons[k] == ChordFit::kNoFit) {
            note.unassign();
            leftOut.push_back(free[k]);
        } else {
            note.assign(fit->buttons[k]);
        }
    }
    // When every note found a button leftOut is empty, and addIssue then records nothing.
    addIssue(issues, issue::kReduced, IssueLevel::Warning, notes, leftOut);
}

void settleStradellaColumns(const Keyboard& leftHand, const ModeTimeline& modeAt, std::vector<WorkNote>& notes,
                            const std::vector<NoteGroup>& groups) {
    const auto& buttons = leftHand.buttons();
    const double middle = leftHand.middleColumn();
    double position = middle;
    for (const NoteGroup& group : groups) {
        for (int n : group) {
            WorkNote& note = notes[static_cast<std::size_t>(n)];
            if (!note.assigned) continue;
            const Mode* mode = note.button >= 0 ? modeAt.at(note.tick) : nullptr;
            const ButtonSound* sound = mode ? mode->soundAt(static_cast<std::size_t>(note.button)) : nullptr;
            if (!note.locked && sound && sound->root) {
                int best = note.button;
                double bestCost = 0;
                bool first = true;
                for (int b : mode->buttonsForRole(sound->role, *sound->root)) {
                    double col = buttons[static_cast<std::size_t>(b)].col;
                    // Distance from the middle counts half. With the hand at column 4 and the
                    // middle at 10, column 3 costs 1 + 3.5 = 4.5 and beats column 8 at 4 + 1 = 5.
                    // Equal costs keep the earlier copy.
                    double cost = std::abs(col - position) + 0.5 * std::abs(col - middle);
                    if (first || cost < bestCost) {
                        best = b;
                        bestCost = cost;
                        first = false;
                    }
                }
                // Set directly because assign() would also clear the finger.
                note.button = best;
            }
            // Locked notes move the hand too; a negative button has no column and leaves it where
            // it was.
            if (note.button >= 0) position = buttons[static_cast<std::size_t>(note.button)].col;
        }
    }
}

}  // namespace plivora
