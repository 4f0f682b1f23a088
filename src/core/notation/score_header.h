#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "notation/tempo_mark.h"
#include "project/project.h"

namespace plivora {

// The texts printed with the score (and written into its MusicXML).
struct ScoreHeader {
    std::string title;  // empty: none
    std::optional<std::string> subtitle;
    std::optional<std::string> composer;
    std::optional<std::string> copyright;
    TempoMark tempo;
    friend bool operator==(const ScoreHeader&, const ScoreHeader&) = default;
};

// The project's title in the language (else its English title, else the
// first it has; when that is blank, the document's name), its subtitle,
// composer and copyright, and its tempo text, or else the tempo at tick 0
// as a metronome mark (120 without one).
ScoreHeader scoreHeaderFor(const Project& project, std::string_view language, std::string_view documentName);

}  // namespace plivora
