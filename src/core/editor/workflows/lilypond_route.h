#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editor/workflows/file_access.h"
#include "editor/workflows/platform.h"
#include "import/import_error.h"
#include "import/imported_score.h"
#include "import/lilypond/lilypond_source.h"

namespace plivora {

// The editor's route for a .ly file: LilyPond runs through the platform, away
// from the interface thread; the answer arrives later, through `done`.
struct LilyPondImport {
    FileStatus status = FileStatus::Cancelled;  // Cancelled: the user stopped the run
    std::optional<ImportedScore> score;         // when Done
    std::optional<ImportError> error;           // when Failed
    std::string unsandboxedReason;              // LilyPond ran with the user's rights, and why
};

void importLilyPond(Platform& platform, const std::string& path, std::function<void(LilyPondImport)> done);

}  // namespace plivora
