/*
 * Recognises LilyPond sources by extension and turns the outcome of a run into a score or an
 * ImportError; only a run that is Done reaches the events reader.
 */
#include "import/lilypond/lilypond_source.h"

#include "import/import_file.h"
#include "import/lilypond/lilypond_events.h"

namespace plivora {

bool isLilyPondSource(std::string_view name) {
    // The dot is required, so a file named just "ly" is not taken for a source.
    std::size_t dot = name.find_last_of('.');
    return dot != std::string_view::npos && extensionOf(name) == "ly";
}

ImportedScore lilypondScore(const LilyPondResult& result) {
    switch (result.status) {
        case LilyPondResult::Status::Done:
            return readLilyPondEvents(result.events);
        case LilyPondResult::Status::NotInstalled:
            throw ImportError(
                "not-installed",
                "LilyPond 2.24 or newer is needed to import .ly files; none was found (set LILYPOND to its path)",
                ImportErrorKind::LilyPond);
        case LilyPondResult::Status::Cancelled:
            throw ImportError("failed", "the LilyPond run was stopped", ImportErrorKind::LilyPond);
        // Leaves the switch for the throw below, which falls back to a general message when the
        // run gave no detail.
        case LilyPondResult::Status::Failed:
            break;
    }
    std::string detail = result.detail.empty() ? "LilyPond could not process the file" : result.detail;
    throw ImportError("failed", detail, ImportErrorKind::LilyPond);
}

}  // namespace plivora
