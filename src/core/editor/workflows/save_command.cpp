/*
 * Renders the bytes before a place is asked for or a file is written, so a failed render leaves
 * the disk alone. The outcome of the save comes back through a callback that holds only a guard of
 * the state.
 */
#include "editor/workflows/save_command.h"

#include "base/error.h"

namespace plivora {

void saveCommand(EditorState& state, Platform& platform, SaveKind kind, const std::function<Bytes()>& render,
                 const std::optional<std::string>& knownPath, SavedFile saved, std::function<void()> changed) {
    Bytes bytes;
    try {
        bytes = render();
    } catch (const Error&) {
        state.report(MessageKind::Error, "error.save");
        // Still usable here, because `changed` is moved away only in the saveFile call below.
        return changed();
    }
    saveFile(platform, std::move(bytes), defaultSaveName(state.fileName(), kind), filterFor(kind), knownPath,
             [guard = state.guard(), saved = std::move(saved), changed = std::move(changed)](SaveOutcome outcome) {
                 EditorState* live = guard.get();
                 if (!live || outcome.status == FileStatus::Cancelled) return;
                 if (outcome.status == FileStatus::Failed)
                     live->report(MessageKind::Error, "error.save");
                 else
                     saved(*live, outcome.path);
                 // Comes last, so it sees the error or whatever `saved` recorded.
                 changed();
             });
}

}  // namespace plivora
