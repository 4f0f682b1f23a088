#pragma once

#include <string>
#include <vector>

#include "edit/note_edits.h"
#include "project/project.h"

namespace plivora::unarranged {

// The changes of the note operations before the arranger runs over them,
// each with the same contract as the operation (the same pointer when
// nothing changed). The operations in this folder arrange their results;
// only they and their tests use these.

ProjectPtr moveNotes(const ProjectPtr& project, const std::vector<int>& ids, Tick tickChange, int pitchChange);
ProjectPtr changeLength(const ProjectPtr& project, const std::vector<int>& ids, Tick lengthChange);
AddedNote addNote(const ProjectPtr& project, double tick, int pitch, Hand hand, double dur);
ProjectPtr deleteNotes(const ProjectPtr& project, const std::vector<int>& ids);
// Throws Error("wrong-pitch") when the button sounds none of the notes in the
// mode in force.
ProjectPtr assignButton(const ProjectPtr& project, const std::vector<int>& ids, Hand hand, const std::string& buttonId);
ProjectPtr setFinger(const ProjectPtr& project, const std::vector<int>& ids, int finger);
ProjectPtr releaseNotes(const ProjectPtr& project, const std::vector<int>& ids);
ProjectPtr setBracket(const ProjectPtr& project, const std::vector<int>& ids, bool on);
ProjectPtr setFingeringPreferences(const ProjectPtr& project, const FingeringPreferences& preferences);

// The project moved to another instrument: the current arrangement is kept
// in `arrangements` for the way back, and the arrangement kept for the new
// instrument (if any) comes back for every note its saved button still plays.
ProjectPtr switchInstrument(const ProjectPtr& project, const InstrumentPtr& instrument);

// How an ornament group is expanded anew.
struct OriginChange {
    std::optional<bool> collapsed;
    std::optional<Ornament> ornament;
};

// Replaces the notes of a group by the notes its origin (with the change)
// plays: new ids, no assignments, the group's common hand.
ProjectPtr reexpandGroup(const ProjectPtr& project, const std::string& group, const OriginChange& change);

}  // namespace plivora::unarranged
