#pragma once

#include <map>
#include <string>
#include <vector>

#include "project/project.h"

namespace plivora {

// The edits of hands, sources and left-hand modes. Each re-arranges what it
// changed (edit_result.h); notes are named by id, unknown ids are ignored.

// The chosen hand; the note is no longer skipped and loses its assignment.
ProjectPtr setHand(const ProjectPtr& project, const std::vector<int>& ids, Hand hand);
// Skips the notes or brings them back; either way hand and assignment are cleared.
ProjectPtr setSkipped(const ProjectPtr& project, const std::vector<int>& ids, bool skipped);
// "manual" keeps the modes set bar by bar; every other system lets the arranger choose.
ProjectPtr setLeftSystem(const ProjectPtr& project, LeftSystem system);
// Gives one bar (from 1) the other left-hand mode and sets the system to "manual".
ProjectPtr switchBarMode(const ProjectPtr& project, Tick bar);
// Applies the staves-and-hands choices: notes of every source whose choice
// changed lose hand and assignment and take the new choice.
ProjectPtr applySourceHands(const ProjectPtr& project, const std::map<std::string, SourceHand>& choices);

}  // namespace plivora
