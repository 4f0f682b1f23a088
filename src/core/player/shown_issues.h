#pragma once

#include <string>
#include <vector>

#include "player/player_document.h"
#include "project/project.h"

namespace plivora {

// One entry of the issue list the editor shows.
struct ShownIssue {
    IssueLevel level = IssueLevel::Error;
    std::string code;
    std::vector<int> noteIds;
    Tick tick = 0;
    friend bool operator==(const ShownIssue&, const ShownIssue&) = default;
};

struct IssueCounts {
    int errors = 0;  // error-level entries of the whole list
    int warnings = 0;
    int validationErrors = 0;  // the ones that block exporting for the player
};

// The arrangement's issues followed by the press score's, stably by tick.
std::vector<ShownIssue> shownIssues(const Project& project, const PlayerDocument& document,
                                    const std::vector<PlayerIssue>& validation);
IssueCounts countIssues(const std::vector<ShownIssue>& shown, const std::vector<PlayerIssue>& validation);

// The list shows at most this many entries; the heading counts them all.
inline constexpr std::size_t kMaxListedIssues = 100;

}  // namespace plivora
