#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "editor/state/editor_state.h"
#include "editor/workflows/platform.h"

namespace plivora {

// The file commands of the toolbar. Each runs through the platform, answers
// later, and ends in its message; `changed` runs on the interface thread each
// time the state has changed. A failure leaves the project, the history, the
// file name and the path as they were; a cancelled dialog shows nothing.

// "Open/import": asks for a file, then opens or imports it. A score of
// several staves or tracks opens the staves-and-hands dialog
// (`dialog::Sources`) instead of opening at once.
void openFromDialog(EditorState& state, Platform& platform, std::function<void()> changed);

// "Save" (to the known path when there is one) and "Save as…" (always asks).
void saveProject(EditorState& state, Platform& platform, bool askForPath, std::function<void()> changed);

// Before unsaved changes would be lost (another file opens, the window
// closes): asks whether to save them first. `proceed` learns whether to go
// on: yes when there was nothing to save, when the user discards the changes
// or when they were saved; no when the user cancels or the save fails.
void confirmDiscard(EditorState& state, Platform& platform, std::function<void()> changed,
                    std::function<void(bool proceed)> proceed);

// What the staves-and-hands dialog returns.
struct SourcesChoice {
    std::map<std::string, SourceHand> hands;   // by source key
    std::string instrumentId;                  // used when importing
    LeftSystem leftSystem = LeftSystem::Auto;  // used when importing
    std::optional<bool> singleNoteChords;
    // A lead sheet's left hand written from its chord symbols, where offered.
    bool accompany = true;
};

// The project the staves-and-hands dialog shows for a choice: the pending
// project, when importing on the chosen instrument and left-hand system, with
// the choice applied and arranged, and a lead sheet accompanied when chosen.
ProjectPtr previewSources(const EditorState& state, const SourcesChoice& choice);
// Confirms the dialog: an import opens the previewed project, otherwise it
// becomes the next edit. Either way the dialog closes.
void confirmSources(EditorState& state, const SourcesChoice& choice);
// Closes the dialog; an import waiting for it opens nothing.
void cancelSources(EditorState& state);

}  // namespace plivora
