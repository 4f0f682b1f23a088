#pragma once

#include "editor/state/editor_state.h"
#include "project/print_settings.h"

namespace plivora {

// "Print settings…" in the Export score menu: how the PDF and the MusicXML
// put the piece on paper, kept with the project.

// The dialog opens on the present project.
void openPrintSettings(EditorState& state);
// Where the dialog starts: the project's settings, or the defaults.
PrintSettings printSettingsOf(const Project& project);
// Button rows mean something only on a button accordion's right hand.
bool offersButtonRows(const Project& project);
// The staff size the dialog accepts, clamped; not a number gives the default.
double clampedStaffSize(double millimetres);
// Applies the dialog as one edit (none when nothing changed) and closes it.
void applyPrintSettings(EditorState& state, PrintSettings settings);

}  // namespace plivora
