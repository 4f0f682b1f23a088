/*
 * Moves a project to another instrument and keeps the arrangement it had, so that switching back
 * can restore it. The inner version files a snapshot under the old instrument's id, takes out the
 * one filed for the new instrument if there is one, and rebuilds the settings and the button of
 * each note from it. The outer function hands that result to finishEdit with Rearrange::Yes, so
 * notes left without a button reach that step unassigned.
 */
#include "edit/switch_instrument.h"

#include "edit/edit_result.h"
#include "edit/note_changes.h"

namespace plivora {

ArrangementSnapshot snapshotOf(const Project& project) {
    ArrangementSnapshot s;
    s.leftSystem = project.leftSystem;
    s.leftMode = project.leftMode;
    s.registers = project.registers;
    s.fingering = project.fingering;
    // A note lacking either its hand or its assignment gets no entry, and a later switch back
    // treats it as having nothing saved.
    for (const Note& note : project.notes)
        if (note.hand && note.assignment) s.assignments.emplace(note.id, HandAssignment{*note.hand, *note.assignment});
    return s;
}

namespace unarranged {

ProjectPtr switchInstrument(const ProjectPtr& project, const InstrumentPtr& instrument) {
    if (!instrument || (project->instrument && project->instrument->id == instrument->id)) return project;

    std::map<std::string, ArrangementSnapshot> arrangements;
    if (project->arrangements) arrangements = project->arrangements->get();
    arrangements[project->instrument->id] = snapshotOf(*project);
    std::optional<ArrangementSnapshot> saved;
    // The new instrument's snapshot moves out of the map because the project itself now carries
    // that arrangement. After switching from A to B and back to A, the map holds an entry for B
    // and none for A.
    if (auto it = arrangements.find(instrument->id); it != arrangements.end()) {
        saved = std::move(it->second);
        arrangements.erase(it);
    }

    Project p = *project;
    p.arrangements = Shared<std::map<std::string, ArrangementSnapshot>>(std::move(arrangements));
    p.instrument = instrument;
    if (saved) {
        // A snapshot without a left system leaves the project's present one in place.
        if (saved->leftSystem) p.leftSystem = saved->leftSystem;
        p.leftMode = saved->leftMode;
        p.registers = saved->registers;
        p.fingering = saved->fingering;
    } else {
        p.leftMode = std::vector<LeftModeChange>{};
        p.registers = mapRegisters(project->registers, *project->instrument, *instrument);
        FingeringPreferences fingering = project->fingering.value_or(FingeringPreferences{});
        // Fingers written in the file were meant for the old instrument.
        fingering.written = WrittenPreference::Auto;
        p.fingering = fingering;
    }

    // Right-hand notes are all checked in this first mode, while left-hand notes use the mode at
    // their tick in p, so p.leftMode must be settled before the loop.
    const std::string rightMode =
        instrument->rightHand.modes().empty() ? std::string() : instrument->rightHand.modes().front().id;
    NoteList::Editor notes(p.notes);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Note& note = notes[i];
        const HandAssignment* kept = nullptr;
        if (saved) {
            auto it = saved->assignments.find(note.id);
            if (it != saved->assignments.end()) kept = &it->second;
        }
        if (kept) {
            std::string mode = kept->hand == Hand::R ? rightMode : leftModeAt(p, note.tick);
            const ButtonSound* sound = soundOf(instrument->hand(kept->hand), mode, kept->assignment.button);
            // The saved button counts only if it exists here and still sounds the note's present
            // pitch; a note whose pitch was edited since falls through and loses its assignment.
            if (sound && soundMatches(*sound, note.pitch)) {
                if (note.hand != kept->hand || note.assignment != kept->assignment) {
                    Note& n = notes.mut(i);
                    n.hand = kept->hand;
                    n.assignment = kept->assignment;
                }
                continue;
            }
        }
        // Only the button is dropped; the note keeps its hand.
        if (note.assignment) notes.mut(i).assignment.reset();
    }
    p.notes = notes.finish();
    return std::make_shared<const Project>(std::move(p));
}

}  // namespace unarranged

ProjectPtr switchInstrument(const ProjectPtr& p, const InstrumentPtr& instrument) {
    return finishEdit(p, unarranged::switchInstrument(p, instrument), Rearrange::Yes);
}

}  // namespace plivora
