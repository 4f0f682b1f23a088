#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "io/bytes.h"
#include "player/player_document.h"
#include "player/variants.h"

namespace plivora {

// The entries of the player file, as text.
std::string playerManifestText(const PlayerManifest& manifest);  // indented by two blanks
std::string playerScoreText(const PlayerScore& score);           // compact
std::string playerVariantsText(const std::vector<PlayerVariant>& variants);

// The .accplay file: manifest, instrument, score, and the variants when there
// are any.
Bytes packPlayerFile(const PlayerDocument& document, const std::vector<PlayerVariant>& variants,
                     std::time_t savedAt = std::time(nullptr));

}  // namespace plivora
