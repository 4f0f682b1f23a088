/*
 * Turns a path, or bytes already read, into an open project. LilyPond sources go through an
 * asynchronous import, while any other path is read by the platform and handed to openBytes. Both
 * routes build their request from the same editor settings and end in finishOpen. The callbacks
 * hold a guard and not the state itself, so an answer that arrives after the editor is gone
 * returns before it touches anything.
 */
#include "editor/workflows/open_workflow.h"

#include "base/error.h"
#include "editor/workflows/file_access.h"
#include "editor/workflows/lilypond_route.h"
#include "open/open_flow.h"

namespace plivora {

namespace {

// The editor opens and imports for the toolbar's instrument and left-hand system.
OpenRequest requestFor(const EditorState& state, const std::string& path) {
    OpenRequest request;
    request.name = fileNameOf(path);
    request.path = path;
    auto instrument = state.instruments().find(state.instrumentId());
    if (instrument != state.instruments().end()) request.instrument = instrument->second;
    request.leftSystem = state.prefs().leftSystem;
    request.hands = HandsChoice::Ask;
    return request;
}

// The last step of every open: several sources wait for the staves-and-hands dialog.
void finishOpen(EditorState& state, OpenedDocument opened) {
    if (opened.needsHands)
        state.openDialog(dialog::Sources{opened.project, true, opened.name});
    else
        state.openProject(opened.project, opened.name, opened.path);
}

void showLilyPondFailure(EditorState& state, const Error& error) {
    const auto* imported = dynamic_cast<const ImportError*>(&error);
    // Only an ImportError of the LilyPond kind gets a message of its own, made from its code: a
    // code "x" gives "error.lilypond.x". Any other error, such as one from arranging the score,
    // falls back to the general open error.
    bool lilypond = imported && imported->kind() == ImportErrorKind::LilyPond;
    state.report(MessageKind::Error, lilypond ? "error.lilypond." + error.code() : std::string("error.open"));
}

}  // namespace

void openPath(EditorState& state, Platform& platform, const std::string& path, std::function<void()> changed) {
    if (isLilyPondSource(path)) return openLilyPondInEditor(state, platform, path, std::move(changed));
    // The platform is captured by reference and so must outlive the read, while the state is
    // reached through its guard.
    platform.readFile(path, [guard = state.guard(), &platform, path, changed = std::move(changed)](FileResult read) {
        EditorState* live = guard.get();
        if (!live) return;
        if (!read.ok)
            live->report(MessageKind::Error, "error.open");
        else if (openBytes(*live, path, read.bytes))
            platform.rememberFile(path);
        // Runs after a failed read too, because the message line has changed by then.
        if (changed) changed();
    });
}

bool openBytes(EditorState& state, const std::string& path, ByteView bytes) {
    try {
        OpenRequest request = requestFor(state, path);
        request.bytes = bytes;
        // Reading the score and arranging it may take a while.
        state.showWorking();
        finishOpen(state, openDocument(request));
        return true;
    } catch (const std::exception&) {
        state.report(MessageKind::Error, "error.open");
        return false;
    }
}

void openLilyPondInEditor(EditorState& state, Platform& platform, const std::string& path,
                          std::function<void()> changed) {
    state.startImport(fileNameOf(path));
    changed();
    importLilyPond(platform, path, [guard = state.guard(), &platform, path, changed](LilyPondImport outcome) {
        EditorState* live = guard.get();
        if (!live) return;
        // Comes before the outcome is looked at, so a stopped or failed run also ends the
        // importing state.
        live->finishImport();
        try {
            // Thrown here so that a failed run and an error from arranging the score end in the
            // same handler. A cancelled run matches neither status and falls through without a
            // message.
            if (outcome.status == FileStatus::Failed) throw *outcome.error;
            if (outcome.status == FileStatus::Done) {
                live->showWorking();
                finishOpen(*live, openImportedScore(requestFor(*live, path), std::move(*outcome.score)));
                // Placed after finishOpen, so a score that throws on the way is not remembered.
                platform.rememberFile(path);
                if (!outcome.unsandboxedReason.empty())
                    live->report(MessageKind::Info, "lilypondUnsandboxed", {{"reason", outcome.unsandboxedReason}});
            }
        } catch (const Error& e) {
            showLilyPondFailure(*live, e);
        }
        changed();
    });
}

}  // namespace plivora
