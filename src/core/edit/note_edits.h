#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "project/project.h"

namespace plivora {

// Changes to notes, before re-arranging. Each returns the same project when
// there is nothing to do. The editing operations arrange their results.

ProjectPtr moveNotesUnarranged(const ProjectPtr& project, const std::vector<int>& ids, Tick tickChange,
                               int pitchChange);
ProjectPtr changeLengthUnarranged(const ProjectPtr& project, const std::vector<int>& ids, Tick lengthChange);

struct AddedNote {
    ProjectPtr project;
    int id = 0;
};
AddedNote addNoteUnarranged(const ProjectPtr& project, double tick, int pitch, Hand hand, double dur);
ProjectPtr deleteNotesUnarranged(const ProjectPtr& project, const std::vector<int>& ids);

// Throws Error("wrong-pitch") when the button sounds none of the notes in the
// mode in force.
ProjectPtr assignButtonUnarranged(const ProjectPtr& project, const std::vector<int>& ids, Hand hand,
                                  const std::string& buttonId);
ProjectPtr setFingerUnarranged(const ProjectPtr& project, const std::vector<int>& ids, int finger);
ProjectPtr releaseUnarranged(const ProjectPtr& project, const std::vector<int>& ids);
ProjectPtr bracketUnarranged(const ProjectPtr& project, const std::vector<int>& ids, bool on);
ProjectPtr setFingeringUnarranged(const ProjectPtr& project, const FingeringPreferences& preferences);

}  // namespace plivora
