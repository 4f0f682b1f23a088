#pragma once

#include <map>
#include <string>
#include <vector>

#include "project/project.h"

namespace plivora {

// The edits of hands, sources and left-hand modes. Each returns the new,
// re-arranged project; notes are named by id, unknown ids are ignored.

// The chosen hand; the note is no longer skipped and loses its assignment.
Project setHand(const Project& project, const std::vector<int>& ids, Hand hand);
// Skips the notes or brings them back; either way hand and assignment are cleared.
Project setSkipped(const Project& project, const std::vector<int>& ids, bool skipped);
// "manual" keeps the modes set bar by bar; every other system lets the arranger choose.
Project setLeftSystem(const Project& project, LeftSystem system);
// Gives one bar (from 1) the other left-hand mode and sets the system to "manual".
Project switchBarMode(const Project& project, Tick bar);
// Applies the staves-and-hands choices: notes of every source whose choice
// changed lose hand and assignment and take the new choice.
Project applySourceHands(const Project& project, const std::map<std::string, SourceHand>& choices);

// The same on shared projects, as the editor holds them.
ProjectPtr setHand(const ProjectPtr& project, const std::vector<int>& ids, Hand hand);
ProjectPtr setSkipped(const ProjectPtr& project, const std::vector<int>& ids, bool skipped);
ProjectPtr setLeftSystem(const ProjectPtr& project, LeftSystem system);
ProjectPtr switchBarMode(const ProjectPtr& project, Tick bar);
ProjectPtr applySourceHands(const ProjectPtr& project, const std::map<std::string, SourceHand>& choices);

}  // namespace plivora
