#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/file_access.h"
#include "editor/platform.h"
#include "import/import_error.h"
#include "import/imported_score.h"

namespace plivora {

// LilyPond sources are programs: only an installed LilyPond can read them, so
// a name ending in ".ly" (any letter case) never reaches importFile. The open
// flow runs LilyPond over the file's path instead and reads the events it wrote.
bool isLilyPondSource(std::string_view name);

// The LilyPond-kind error of a failed run: "not-installed" when the runner's
// text begins with it, otherwise "failed" with LilyPond's own words.
ImportError lilypondRunError(std::string_view runnerText);

// The score of a finished run. Throws the LilyPond-kind ImportError of a
// failed or stopped run, or the reader's "no-notes".
ImportedScore lilypondScore(const LilyPondResult& result);

struct LilyPondImport {
    FileStatus status = FileStatus::Cancelled;  // Cancelled: the user stopped the run
    std::optional<ImportedScore> score;         // when Done
    std::optional<ImportError> error;           // when Failed
};

// The editor's route: LilyPond runs through the platform, away from the
// interface thread; the answer arrives later, through `done`.
void importLilyPond(Platform& platform, const std::string& path, std::function<void(LilyPondImport)> done);

}  // namespace plivora
