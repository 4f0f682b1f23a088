#pragma once

#include "project/project.h"

namespace plivora {

// The arrangement of a project: hands, left-hand modes, buttons and fingers
// for every active note, and the issues met on the way. Only notes whose
// hand, assignment or pitch changes are copied; everything else, including
// unchanged chunks of the note list, is shared with the input.
Project arrange(const Project& project);
ProjectPtr arrange(const ProjectPtr& project);

}  // namespace plivora
