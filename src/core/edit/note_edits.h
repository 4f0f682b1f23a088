#pragma once

#include <string>
#include <vector>

#include "project/project.h"

namespace plivora {

// The operations on notes. Each re-arranges its result, and returns the same
// pointer when nothing changed (edit_result.h).

ProjectPtr moveNotes(const ProjectPtr& project, const std::vector<int>& ids, Tick tickChange, int pitchChange);
ProjectPtr changeLength(const ProjectPtr& project, const std::vector<int>& ids, Tick lengthChange);

struct AddedNote {
    ProjectPtr project;
    int id = 0;  // the editor selects the new note by it
};
AddedNote addNote(const ProjectPtr& project, double tick, int pitch, Hand hand, double dur);

ProjectPtr deleteNotes(const ProjectPtr& project, const std::vector<int>& ids);
// Locks the button on the notes it sounds. Throws Error("wrong-pitch") when
// the button plays none of them.
ProjectPtr assignButton(const ProjectPtr& project, const std::vector<int>& ids, Hand hand, const std::string& buttonId);
ProjectPtr setFinger(const ProjectPtr& project, const std::vector<int>& ids, int finger);
ProjectPtr releaseNotes(const ProjectPtr& project, const std::vector<int>& ids);
ProjectPtr setBracket(const ProjectPtr& project, const std::vector<int>& ids, bool on);
ProjectPtr setFingeringPreferences(const ProjectPtr& project, const FingeringPreferences& preferences);

}  // namespace plivora
