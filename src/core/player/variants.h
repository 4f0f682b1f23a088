#pragma once

#include <map>
#include <string>
#include <vector>

#include "player/player_document.h"
#include "project/project.h"

namespace plivora {

// The piece prepared for one more instrument of the player.
struct PlayerVariant {
    InstrumentPtr instrument;
    PlayerScore score;
};

struct PreparedVariants {
    std::vector<PlayerVariant> variants;
    std::vector<std::string> failed;  // instrument ids whose arrangement has errors
};

// For every id in the project's `variants` that the catalogue knows and that
// is not the project's own instrument: the project switched to it as the
// editor switches instruments, and its press score when that has no error.
PreparedVariants prepareVariants(const ProjectPtr& project, const std::map<std::string, InstrumentPtr>& catalogue);

}  // namespace plivora
