#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io/bytes.h"
#include "player/player_document.h"
#include "project/project.h"

namespace plivora {

enum class MissingInfo { Title, Composer };

// What the score info still lacks before the piece may go to the player: a
// title (a bare "accordion" in any language does not count) and a composer.
// The title is read in `language`, else English, else any language.
std::vector<MissingInfo> missingScoreInfo(const Project& project, const std::string& language);

struct PlayerExport {
    int validationErrors = 0;                 // when above 0 nothing was packed
    Bytes bytes;                              // the .accplay file
    std::vector<std::string> failedVariants;  // instrument ids that could not be prepared
};

// Export for the player, after the score info is complete: refused while the
// press score has errors; otherwise the variants are prepared (the ones that
// fail are named, the rest go in) and the file is packed.
PlayerExport exportForPlayer(const ProjectPtr& project, const BuiltPlayerDocument& built,
                             const std::map<std::string, InstrumentPtr>& catalogue,
                             std::time_t savedAt = std::time(nullptr));

}  // namespace plivora
