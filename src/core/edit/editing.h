#pragma once

#include <optional>
#include <string>

#include "edit/hand_operations.h"
#include "edit/mark_operations.h"
#include "edit/note_edits.h"
#include "edit/ornament_groups.h"
#include "edit/switch_instrument.h"
#include "project/project.h"

namespace plivora {

// Every editing operation of the editor, in one place. Each is a pure
// function from the present project to the next, with one contract
// (edit_result.h): the same pointer when nothing changed; those that change
// hands, buttons, fingers, pitches, times or left-hand settings re-arrange.

// Arranges the piece again as it stands.
ProjectPtr rearrange(const ProjectPtr& project);

// Writes (or, with no text, removes) the label over a staff at a tick. A
// chord label over single-note chords also frees the locked chord buttons of
// that tick, so the new label decides them.
ProjectPtr setLabel(const ProjectPtr& project, Tick tick, Hand hand, const std::optional<std::string>& text);

}  // namespace plivora
