/*
 * Renders the document to bytes, then saves them through saveFile and reports failures on the
 * message line. Rendering comes first, so an Error there ends the command before a dialog appears
 * or a file is written.
 */
#include "editor/save_command.h"

#include "base/error.h"

namespace plivora {

void saveCommand(EditorState& state, Platform& platform, SaveKind kind, const std::function<Bytes()>& render,
                 const std::optional<std::string>& knownPath, std::function<void(const std::string& path)> saved,
                 std::function<void()> changed) {
    Bytes bytes;
    try {
        bytes = render();
    } catch (const Error&) {
        state.report(MessageKind::Error, "error.save");
        return changed();
    }
    saveFile(platform, std::move(bytes), defaultSaveName(state.fileName, kind), filterFor(kind), knownPath,
             [&state, saved = std::move(saved), changed = std::move(changed)](SaveOutcome outcome) {
                 // Cancelling leaves the message line alone and calls neither saved nor changed.
                 if (outcome.status == FileStatus::Cancelled) return;
                 if (outcome.status == FileStatus::Failed)
                     state.report(MessageKind::Error, "error.save");
                 else
                     saved(outcome.path);
                 changed();
             });
}

}  // namespace plivora
