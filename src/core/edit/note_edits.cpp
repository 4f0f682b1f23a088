/*
 * Changes notes in two layers: the functions in `unarranged` compute the bare edit, and those of
 * the same name further down pass its result, together with the project before it, to finishEdit
 * for re-arranging. Edits of existing notes run through editSelected, which returns the original
 * pointer if no note ends up different. Assignments link the two layers: an edit locks, loosens or
 * clears them before the arranger sees the notes.
 */
#include "edit/note_edits.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/error.h"
#include "edit/edit_result.h"
#include "edit/note_changes.h"

namespace plivora {

namespace {

// Builds the new project without finishEdit, because the outer functions call that themselves.
ProjectPtr withNotes(const ProjectPtr& project, NoteList notes) {
    Project p = *project;
    p.notes = std::move(notes);
    return std::make_shared<const Project>(std::move(p));
}

// Applies `change` to every selected note; the project stays the same when no
// note changed.
template <class Change>
ProjectPtr editSelected(const ProjectPtr& project, const std::vector<int>& ids, Change change) {
    std::set<int> wanted(ids.begin(), ids.end());
    NoteList::Editor notes(project->notes);
    bool any = false;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (!wanted.count(notes[i].id)) continue;
        // `change` works on a copy, and the comparison afterwards decides whether the note counts
        // as edited. A callback can thus leave a note alone simply by returning early.
        Note edited = notes[i];
        change(edited);
        if (edited == notes[i]) continue;
        notes.mut(i) = std::move(edited);
        any = true;
    }
    if (!any) return project;
    return withNotes(project, notes.finish());
}

}  // namespace

namespace unarranged {

ProjectPtr moveNotes(const ProjectPtr& project, const std::vector<int>& ids, Tick tickChange, int pitchChange) {
    if (tickChange == 0 && pitchChange == 0) return project;
    // Each note is limited on its own, not the selection as a whole: moved by -480, notes at ticks
    // 240 and 480 both land on 0.
    return editSelected(project, ids, [&](Note& n) {
        int pitch = std::clamp(n.pitch + pitchChange, 0, 127);
        n.tick = std::max<Tick>(0, n.tick + tickChange);
        // Compares the limited pitch, so a note at 127 moved up stays there and keeps its button
        // and spelling, while one at 126 moved up by 2 becomes 127 and loses both.
        if (pitch != n.pitch) {
            n.pitch = pitch;
            n.assignment.reset();  // a locked button no longer plays it
            n.alter.reset();
        }
    });
}

ProjectPtr changeLength(const ProjectPtr& project, const std::vector<int>& ids, Tick lengthChange) {
    if (lengthChange == 0) return project;
    // The shortest length is an eighth of ppq. With ppq 480 that is 60, so a note of 120 shortened
    // by 240 ends at 60 instead of a negative length.
    const Tick shortest = project->ppq / 8;
    return editSelected(project, ids, [&](Note& n) { n.dur = std::max(shortest, n.dur + lengthChange); });
}

AddedNote addNote(const ProjectPtr& project, double tick, int pitch, Hand hand, double dur) {
    Note n;
    n.id = nextNoteId(*project);
    // The position and length arrive as doubles and may be NaN or infinite, which llround cannot
    // convert. Such a tick becomes 0 and such a length one ppq; a finite length is still held to
    // the minimum of changeLength.
    n.tick = std::isfinite(tick) ? std::max<Tick>(0, std::llround(tick)) : 0;
    n.dur = std::max<Tick>(project->ppq / 8, std::isfinite(dur) ? std::llround(dur) : project->ppq);
    n.pitch = std::clamp(pitch, 0, 127);
    n.hand = hand;
    // Taken now because n is moved from in the return expression before the id would be read.
    int id = n.id;
    return {withNotes(project, project->notes.pushed(std::move(n))), id};
}

// Slurs refer to notes by id, so a slur goes as soon as either of its ends is deleted. If no id
// matches a note, the original pointer is returned.
ProjectPtr deleteNotes(const ProjectPtr& project, const std::vector<int>& ids) {
    std::set<int> gone(ids.begin(), ids.end());
    NoteList notes = project->notes.removedIf([&](const Note& n) { return gone.count(n.id) != 0; });
    if (notes.size() == project->notes.size()) return project;
    Project p = *project;
    p.notes = std::move(notes);
    const auto& slurs = project->slurs.get();
    if (std::any_of(slurs.begin(), slurs.end(),
                    [&](const Slur& s) { return gone.count(s.from) || gone.count(s.to); })) {
        std::vector<Slur> kept;
        for (const Slur& s : slurs)
            if (!gone.count(s.from) && !gone.count(s.to)) kept.push_back(s);
        p.slurs = std::move(kept);
    }
    return std::make_shared<const Project>(std::move(p));
}

// Needs a project with an instrument. Notes the button does not sound are left as they are, so
// part of a selection may be assigned without an error.
ProjectPtr assignButton(const ProjectPtr& project, const std::vector<int>& ids, Hand hand,
                        const std::string& buttonId) {
    const Keyboard& keyboard = project->instrument->hand(hand);
    const std::string rightMode = project->instrument->rightHand.modes().empty()
                                      ? std::string()
                                      : project->instrument->rightHand.modes().front().id;
    int counted = 0;
    ProjectPtr result = editSelected(project, ids, [&](Note& n) {
        // The right hand uses its first mode throughout, whereas the left-hand mode is looked up
        // at each note's tick. The same button may therefore fit one selected note and not another
        // of equal pitch.
        std::string mode = hand == Hand::R ? rightMode : leftModeAt(*project, n.tick);
        const ButtonSound* sound = soundOf(keyboard, mode, buttonId);
        if (!sound || !soundMatches(*sound, n.pitch)) return;
        // A finger already chosen survives the change of button.
        std::optional<int> finger = n.assignment ? n.assignment->finger : std::nullopt;
        n.hand = hand;
        n.assignment = Assignment{buttonId, finger, true};
        // Counts matches, not changes: locking a button that is already locked in the same way
        // returns the same project without an error. A selection with no match, an empty one
        // included, leads to the throw below.
        ++counted;
    });
    if (counted == 0) throw Error("wrong-pitch", "the button does not sound the selected notes in the current mode");
    return result;
}

// Only notes that already have a button can take a finger. Locking keeps the button together with
// the chosen finger.
ProjectPtr setFinger(const ProjectPtr& project, const std::vector<int>& ids, int finger) {
    return editSelected(project, ids, [&](Note& n) {
        if (!n.assignment) return;
        n.assignment->finger = finger;
        n.assignment->locked = true;
    });
}

// The button stays on the note but is no longer locked, and the finger is cleared. Notes without
// an assignment are unaffected.
ProjectPtr releaseNotes(const ProjectPtr& project, const std::vector<int>& ids) {
    return editSelected(project, ids, [&](Note& n) {
        if (!n.assignment) return;
        n.assignment->locked = false;
        n.assignment->finger.reset();
    });
}

// The assignment is cleared in both directions, so a note whose bracket is removed also starts
// without a button.
ProjectPtr setBracket(const ProjectPtr& project, const std::vector<int>& ids, bool on) {
    return editSelected(project, ids, [&](Note& n) {
        n.ghost = on;
        n.assignment.reset();
    });
}

ProjectPtr setFingeringPreferences(const ProjectPtr& project, const FingeringPreferences& preferences) {
    FingeringPreferences now = project->fingering.value_or(FingeringPreferences{});
    // The given preferences are laid over the stored ones, or over the defaults if none are
    // stored, and only a differing result makes a new project.
    FingeringPreferences next = now.overlaid(preferences);
    if (next == now) return project;
    Project p = *project;
    p.fingering = std::move(next);
    return finishEdit(project, std::move(p), Rearrange::No);
}

}  // namespace unarranged

ProjectPtr moveNotes(const ProjectPtr& p, const std::vector<int>& ids, Tick tickChange, int pitchChange) {
    return finishEdit(p, unarranged::moveNotes(p, ids, tickChange, pitchChange), Rearrange::Yes);
}

ProjectPtr changeLength(const ProjectPtr& p, const std::vector<int>& ids, Tick lengthChange) {
    return finishEdit(p, unarranged::changeLength(p, ids, lengthChange), Rearrange::Yes);
}

AddedNote addNote(const ProjectPtr& p, double tick, int pitch, Hand hand, double dur) {
    AddedNote added = unarranged::addNote(p, tick, pitch, hand, dur);
    // Only the project is replaced here; the id is still the one given before arranging.
    added.project = finishEdit(p, added.project, Rearrange::Yes);
    return added;
}

ProjectPtr deleteNotes(const ProjectPtr& p, const std::vector<int>& ids) {
    return finishEdit(p, unarranged::deleteNotes(p, ids), Rearrange::Yes);
}

// When no note matches, the error leaves from the inner call, before anything is arranged.
ProjectPtr assignButton(const ProjectPtr& p, const std::vector<int>& ids, Hand hand, const std::string& buttonId) {
    return finishEdit(p, unarranged::assignButton(p, ids, hand, buttonId), Rearrange::Yes);
}

ProjectPtr setFinger(const ProjectPtr& p, const std::vector<int>& ids, int finger) {
    return finishEdit(p, unarranged::setFinger(p, ids, finger), Rearrange::Yes);
}

ProjectPtr releaseNotes(const ProjectPtr& p, const std::vector<int>& ids) {
    return finishEdit(p, unarranged::releaseNotes(p, ids), Rearrange::Yes);
}

ProjectPtr setBracket(const ProjectPtr& p, const std::vector<int>& ids, bool on) {
    return finishEdit(p, unarranged::setBracket(p, ids, on), Rearrange::Yes);
}

ProjectPtr setFingeringPreferences(const ProjectPtr& p, const FingeringPreferences& preferences) {
    return finishEdit(p, unarranged::setFingeringPreferences(p, preferences), Rearrange::Yes);
}

}  // namespace plivora
