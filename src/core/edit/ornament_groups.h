#pragma once

#include <string>
#include <vector>

#include "project/project.h"

namespace plivora {

// The ids of every note played for the same written note as this one (just
// this id when the note has no origin; nothing when there is no such note).
std::vector<int> ornamentGroupIds(const Project& project, int noteId);

// Folds a written ornament to its main note, or unfolds it again.
ProjectPtr foldOrnament(const ProjectPtr& project, const std::string& group, bool collapsed);
// Plays the group's written note with another ornament variant.
ProjectPtr changeOrnament(const ProjectPtr& project, const std::string& group, const Ornament& ornament);

}  // namespace plivora
