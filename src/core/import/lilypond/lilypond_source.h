#pragma once

#include <string>
#include <string_view>

#include "import/import_error.h"
#include "import/imported_score.h"

namespace plivora {

// LilyPond sources are programs: only an installed LilyPond can read them, so
// a name ending in ".ly" (any letter case) never reaches importFile. The open
// flow runs LilyPond over the file's path instead and reads the events it wrote.
bool isLilyPondSource(std::string_view name);

// What a LilyPond run gave back: the events text it wrote, or why there is none.
struct LilyPondResult {
    enum class Status { Done, NotInstalled, Failed, Cancelled };
    Status status = Status::Failed;
    std::string events;  // Done
    std::string detail;  // Failed: LilyPond's own words, or what stopped the run
    // Why LilyPond ran with the user's full rights, when no sandbox could hold it.
    std::string unsandboxedReason;

    static LilyPondResult done(std::string events) { return {Status::Done, std::move(events), {}, {}}; }
    static LilyPondResult notInstalled() { return {Status::NotInstalled, {}, {}, {}}; }
    static LilyPondResult failed(std::string detail) { return {Status::Failed, {}, std::move(detail), {}}; }
    static LilyPondResult cancelled() { return {Status::Cancelled, {}, {}, {}}; }
};

// The score of a finished run. Throws the LilyPond-kind ImportError of a run
// that failed, found no LilyPond or was stopped, or the reader's "no-notes".
ImportedScore lilypondScore(const LilyPondResult& result);

}  // namespace plivora
