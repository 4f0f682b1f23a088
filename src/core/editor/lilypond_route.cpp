#include "editor/lilypond_route.h"

#include "editor/open_flow.h"
#include "import/import_file.h"
#include "import/lilypond_events.h"

namespace plivora {

namespace {

constexpr std::string_view kNotInstalled = "not-installed";
constexpr std::string_view kFailedPrefix = "failed: ";

}  // namespace

bool isLilyPondSource(std::string_view name) {
    std::size_t dot = name.find_last_of('.');
    return dot != std::string_view::npos && extensionOf(name) == "ly";
}

ImportError lilypondRunError(std::string_view runnerText) {
    if (runnerText.substr(0, kNotInstalled.size()) == kNotInstalled)
        return ImportError("not-installed", "LilyPond 2.24 or newer is needed to import .ly files; none was found (set LILYPOND to its path)",
                           ImportErrorKind::LilyPond);
    std::string_view detail = runnerText;
    if (detail.substr(0, kFailedPrefix.size()) == kFailedPrefix) detail.remove_prefix(kFailedPrefix.size());
    if (detail.empty()) detail = "LilyPond could not process the file";
    return ImportError("failed", std::string(detail), ImportErrorKind::LilyPond);
}

ImportedScore lilypondScore(const LilyPondResult& result) {
    switch (result.status) {
        case LilyPondResult::Status::Done:
            return readLilyPondEvents(result.events);
        case LilyPondResult::Status::Cancelled:
            throw ImportError("failed", "the LilyPond run was stopped", ImportErrorKind::LilyPond);
        case LilyPondResult::Status::Failed:
            break;
    }
    throw lilypondRunError(result.error);
}

void importLilyPond(Platform& platform, const std::string& path, std::function<void(LilyPondImport)> done) {
    platform.lilypondEvents(path, [done = std::move(done)](LilyPondResult result) {
        LilyPondImport outcome;
        if (result.status == LilyPondResult::Status::Cancelled) return done(std::move(outcome));
        try {
            outcome.score = lilypondScore(result);
            outcome.status = FileStatus::Done;
        } catch (const ImportError& e) {
            outcome.status = FileStatus::Failed;
            outcome.error = e;
        } catch (const Error& e) {
            // The reader's caps ("too-large") are failures of the LilyPond route too.
            outcome.status = FileStatus::Failed;
            outcome.error = ImportError(e.code(), e.detail(), ImportErrorKind::Reader);
        }
        done(std::move(outcome));
    });
}

namespace {

void showFailure(EditorState& state, const Error& error) {
    const auto* imported = dynamic_cast<const ImportError*>(&error);
    bool lilypond = imported && imported->kind() == ImportErrorKind::LilyPond;
    state.showMessage(MessageKind::Error, state.translator().text(lilypond ? "error.lilypond." + error.code() : std::string("error.open")));
}

void openScore(EditorState& state, const std::string& path, ImportedScore score) {
    OpenRequest request;
    request.name = fileNameOf(path);
    request.path = path;
    auto instrument = state.instruments.find(state.instrumentId);
    if (instrument != state.instruments.end()) request.instrument = instrument->second;
    request.leftSystem = state.leftSystem;
    // The staves-and-hands dialog is not part of the window yet: a score of
    // several staves takes the hands it would propose.
    request.hands = HandsChoice::Automatic;
    OpenedDocument document = openImportedScore(request, std::move(score));
    state.openProject(document.project, document.name, std::nullopt);
}

}  // namespace

void openLilyPondInEditor(EditorState& state, Platform& platform, const std::string& path, std::function<void()> changed) {
    state.importing = fileNameOf(path);
    changed();
    importLilyPond(platform, path, [&state, path, changed](LilyPondImport outcome) {
        state.importing.reset();
        try {
            if (outcome.status == FileStatus::Failed) throw *outcome.error;
            if (outcome.status == FileStatus::Done) openScore(state, path, std::move(*outcome.score));
        } catch (const Error& e) {
            showFailure(state, e);
        }
        changed();
    });
}

}  // namespace plivora
