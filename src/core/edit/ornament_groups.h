#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/project.h"

namespace plivora {

// The ids of every note played for the same written note as this one (just
// this id when the note has no origin; nothing when there is no such note).
std::vector<int> ornamentGroupIds(const Project& project, int noteId);

// How a group is expanded anew.
struct OriginChange {
    std::optional<bool> collapsed;
    std::optional<Ornament> ornament;
};

// Replaces the notes of a group by the notes its origin (with the change)
// plays: new ids, no assignments, the group's common hand. The result still
// needs arranging; the same project comes back when the group is unknown.
ProjectPtr reexpandGroup(const ProjectPtr& project, const std::string& group, const OriginChange& change);

}  // namespace plivora
