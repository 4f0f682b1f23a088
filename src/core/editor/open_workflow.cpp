#include "editor/open_workflow.h"

#include "base/error.h"
#include "editor/file_access.h"
#include "editor/lilypond_route.h"
#include "editor/open_flow.h"

namespace plivora {

void openPath(EditorState& state, Platform& platform, const std::string& path, std::function<void()> changed) {
    if (isLilyPondSource(path)) return openLilyPondInEditor(state, platform, path, std::move(changed));
    platform.readFile(path, [&state, path, changed = std::move(changed)](FileResult read) {
        try {
            if (!read.ok) throw Error("read-failed", read.error);
            OpenRequest request;
            request.name = fileNameOf(path);
            request.path = path;
            request.bytes = read.bytes;
            auto instrument = state.instruments.find(state.instrumentId);
            request.instrument = instrument != state.instruments.end() ? instrument->second : nullptr;
            request.leftSystem = state.leftSystem;
            // The staves-and-hands dialog is not part of the window yet: a
            // score of several staves takes the hands it would propose.
            request.hands = HandsChoice::Automatic;
            OpenedDocument opened = openDocument(request);
            state.openProject(opened.project, opened.name, opened.path);
        } catch (const std::exception&) {
            state.showMessage(MessageKind::Error, state.translator().text("error.open"));
        }
        if (changed) changed();
    });
}

}  // namespace plivora
