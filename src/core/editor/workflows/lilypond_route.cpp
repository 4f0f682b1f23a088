/*
 * Turns the platform's answer to a LilyPond run into one outcome, so that a cancelled run, a
 * readable score and the errors caught here all arrive through `done`.
 */
#include "editor/workflows/lilypond_route.h"

namespace plivora {

void importLilyPond(Platform& platform, const std::string& path, std::function<void(LilyPondImport)> done) {
    platform.lilypondEvents(path, [done = std::move(done)](LilyPondResult result) {
        LilyPondImport outcome;
        // Copied before the status is looked at, so a cancelled run carries the reason too.
        outcome.unsandboxedReason = result.unsandboxedReason;
        if (result.status == LilyPondResult::Status::Cancelled) return done(std::move(outcome));
        try {
            outcome.score = lilypondScore(result);
            // Reached only when lilypondScore did not throw, so Done implies a score.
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
