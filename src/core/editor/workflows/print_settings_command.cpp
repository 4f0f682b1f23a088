/*
 * Stands between the print settings dialog and the project: the dialog's values are corrected here
 * before they become a single edit.
 */
#include "editor/workflows/print_settings_command.h"

#include <algorithm>
#include <cmath>

#include "edit/mark_operations.h"

namespace plivora {

void openPrintSettings(EditorState& state) {
    if (state.project()) state.openDialog(dialog::PrintSettings{});
}

PrintSettings printSettingsOf(const Project& project) { return project.print.value_or(PrintSettings{}); }

bool offersButtonRows(const Project& project) {
    return project.instrument && project.instrument->rightHand.kind() == KeyboardKind::Chromatic;
}

double clampedStaffSize(double millimetres) {
    // Tested before the clamp, because std::clamp would hand a NaN back unchanged. An infinity
    // gives the default as well, not the nearest limit.
    if (!std::isfinite(millimetres)) return PrintSettings::kDefaultStaffSizeMm;
    return std::clamp(millimetres, PrintSettings::kMinStaffSizeMm, PrintSettings::kMaxStaffSizeMm);
}

void applyPrintSettings(EditorState& state, PrintSettings settings) {
    if (state.dialogAs<dialog::PrintSettings>()) state.closeDialog();
    if (!state.project()) return;
    settings.staffSizeMm = clampedStaffSize(settings.staffSizeMm);
    // Where button rows are not offered, the project's stored choice is kept, whatever the dialog
    // passed in.
    if (!offersButtonRows(*state.project())) settings.buttonRows = printSettingsOf(*state.project()).buttonRows;
    state.applyEdit(setPrintSettings(state.project(), settings));
}

}  // namespace plivora
