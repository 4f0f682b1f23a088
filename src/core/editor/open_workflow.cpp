/*
 * Opens a file by path into the editor state and reports the result on the message line. LilyPond
 * sources go through an asynchronous run, with state.importing set for its duration; other files
 * are read as bytes and handed to openDocument. Both routes build the same request from the state,
 * end in openProject on success, and call changed so that the window can refresh.
 */
#include "editor/open_workflow.h"

#include "base/error.h"
#include "editor/file_access.h"
#include "editor/lilypond_route.h"
#include "open/open_flow.h"

namespace plivora {

namespace {

// The editor opens and imports for the toolbar's instrument and left-hand system.
OpenRequest requestFor(const EditorState& state, const std::string& path) {
    // Fills in everything but the bytes. An instrument id not found in the state leaves the
    // request without an instrument.
    OpenRequest request;
    request.name = fileNameOf(path);
    request.path = path;
    auto instrument = state.instruments.find(state.instrumentId);
    if (instrument != state.instruments.end()) request.instrument = instrument->second;
    request.leftSystem = state.prefs.leftSystem;
    // The staves-and-hands dialog is not part of the window yet: a score of
    // several staves takes the hands it would propose.
    request.hands = HandsChoice::Automatic;
    return request;
}

void showLilyPondFailure(EditorState& state, const Error& error) {
    // Only errors of the LilyPond kind have texts of their own: code "not-installed" selects
    // "error.lilypond.not-installed". Reader errors and others get the general "error.open".
    const auto* imported = dynamic_cast<const ImportError*>(&error);
    bool lilypond = imported && imported->kind() == ImportErrorKind::LilyPond;
    state.showMessage(MessageKind::Error,
                      state.translator().text(lilypond ? "error.lilypond." + error.code() : std::string("error.open")));
}

}  // namespace

void openPath(EditorState& state, Platform& platform, const std::string& path, std::function<void()> changed) {
    if (isLilyPondSource(path)) return openLilyPondInEditor(state, platform, path, std::move(changed));
    // The callback holds the state by reference, so the state must outlive the read.
    platform.readFile(path, [&state, path, changed = std::move(changed)](FileResult read) {
        try {
            // Thrown so that a failed read ends in the same handler as a file that cannot be
            // parsed.
            if (!read.ok) throw Error("read-failed", read.error);
            OpenRequest request = requestFor(state, path);
            request.bytes = read.bytes;
            OpenedDocument opened = openDocument(request);
            state.openProject(opened.project, opened.name, opened.path);
        } catch (const std::exception&) {
            state.showMessage(MessageKind::Error, state.translator().text("error.open"));
        }
        if (changed) changed();
    });
}

void openLilyPondInEditor(EditorState& state, Platform& platform, const std::string& path,
                          std::function<void()> changed) {
    // Set before changed is called, so the refresh already sees the import running.
    state.importing = fileNameOf(path);
    changed();
    importLilyPond(platform, path, [&state, path, changed](LilyPondImport outcome) {
        // Cleared first, whatever the outcome; a cancelled run does nothing more than this and the
        // final refresh.
        state.importing.reset();
        try {
            if (outcome.status == FileStatus::Failed) throw *outcome.error;
            if (outcome.status == FileStatus::Done) {
                OpenedDocument opened = openImportedScore(requestFor(state, path), std::move(*outcome.score));
                // No path is passed on, so the .ly file is not recorded as the place the project
                // is stored.
                state.openProject(opened.project, opened.name, std::nullopt);
                // This has to follow openProject, whose own "opened" message it replaces.
                if (!outcome.unsandboxedReason.empty())
                    state.showMessage(
                        MessageKind::Info,
                        state.translator().text("lilypondUnsandboxed", {{"reason", outcome.unsandboxedReason}}));
            }
        } catch (const Error& e) {
            showLilyPondFailure(state, e);
        }
        changed();
    });
}

}  // namespace plivora
