/*
 * Turns the outcome of a LilyPond run into a score or an error the editor can show. The platform's
 * callback passes the result to lilypondScore, which reads the events or throws, and
 * importLilyPond converts what is thrown into a Failed outcome. A stopped run is answered before
 * that, so it reaches the caller as Cancelled and not as an error.
 */
#include "editor/lilypond_route.h"

#include "import/import_file.h"
#include "import/lilypond_events.h"

namespace plivora {

namespace {

constexpr std::string_view kNotInstalled = "not-installed";
constexpr std::string_view kFailedPrefix = "failed: ";

}  // namespace

bool isLilyPondSource(std::string_view name) {
    std::size_t dot = name.find_last_of('.');
    // The dot is required as well, so a file named just "ly" is not taken for a source.
    return dot != std::string_view::npos && extensionOf(name) == "ly";
}

ImportError lilypondRunError(std::string_view runnerText) {
    if (runnerText.substr(0, kNotInstalled.size()) == kNotInstalled)
        return ImportError(
            "not-installed",
            "LilyPond 2.24 or newer is needed to import .ly files; none was found (set LILYPOND to its path)",
            ImportErrorKind::LilyPond);
    std::string_view detail = runnerText;
    // "failed: syntax error" becomes "syntax error"; a bare "failed: " leaves nothing and gets the
    // general text below.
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
        // The outcome is Cancelled by default, so it can go back untouched.
        if (result.status == LilyPondResult::Status::Cancelled) return done(std::move(outcome));
        // ImportError is itself an Error, so its handler has to come first to keep the original
        // kind.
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

}  // namespace plivora
