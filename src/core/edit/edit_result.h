#pragma once

#include "project/project.h"

namespace plivora {

// Every editing operation takes the present project and returns the next one.
// One contract for all of them: when nothing changed, the very same pointer
// comes back, so the editor records no empty undo step; operations on notes,
// hands, buttons, fingers, times or left-hand settings re-arrange, and only
// when something changed.
enum class Rearrange { No, Yes };

ProjectPtr finishEdit(const ProjectPtr& before, Project after, Rearrange rearrange);
ProjectPtr finishEdit(const ProjectPtr& before, const ProjectPtr& after, Rearrange rearrange);

}  // namespace plivora
