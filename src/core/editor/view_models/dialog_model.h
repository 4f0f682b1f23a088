#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "edit/mark_operations.h"
#include "editor/state/editor_state.h"
#include "project/fingering_preferences.h"

namespace plivora {

// What the editor's dialogs show, worked out from the state so that the
// widgets only lay it out.

// One row of the staves-and-hands table.
struct SourceRow {
    std::string key;
    std::string name;   // with " — staff N" where parts share an id
    std::string notes;  // "12 · C4–G5", the names in the editor's style
    SourceHand choice = SourceHand::Auto;
    std::string result;  // "right + left", "skipped"
};

// The rows for the pending project, its preview and the choices.
std::vector<SourceRow> sourceRows(const EditorState& state, const Project& preview,
                                  const std::map<std::string, SourceHand>& choices);

// What the issue list of the preview will show once it is opened, the player
// file's checks included: "After arranging: E errors, W warnings", and
// whether there are errors.
struct PreviewSummary {
    std::string text;
    bool hasErrors = false;
};
PreviewSummary previewSummary(const EditorState& state, const Project& preview);
// The same count of an arranged project's issues in the text of `key`
// (with {{errors}} and {{warnings}}).
PreviewSummary issueSummary(const EditorState& state, const Project& arranged, std::string_view key);
// Whether the dialog offers "Accompany from the chord symbols": the preview
// is a lead sheet, its left hand empty but for an accompaniment.
bool offersAccompaniment(const Project& preview);

// One preference of the fingering dialog: its values by name, the one
// chosen, and whether the row is shown for this project.
struct PreferenceRow {
    std::string key;                  // "thumb"
    std::vector<std::string> values;  // "rare", "sometimes", "free"
    int chosen = 0;
    bool shown = true;
};

std::vector<PreferenceRow> fingeringRows(const Project& project, const ResolvedFingering& values);
// The values with one row's choice changed.
ResolvedFingering withFingeringChoice(ResolvedFingering values, const std::string& key, int chosen);
// Every one of the seven set, as the dialog applies them.
FingeringPreferences allPreferences(const ResolvedFingering& values);

// The score-info dialog's starting values: the project's info; when an export
// opened it, a title that only names the accordion is left out.
ScoreInfo scoreInfoForDialog(const EditorState& state);
// The hint under the fields while they are required: with an export waiting,
// what it still lacks ("Still needed for the export: Title."), and why a
// title that only names the instrument does not count.
std::string requiredInfoHint(const EditorState& state);
// Which required fields (title, composer) are still empty; a title that only
// names the instrument counts as empty.
std::vector<std::string> emptyRequiredFields(const ScoreInfo& info);

}  // namespace plivora
