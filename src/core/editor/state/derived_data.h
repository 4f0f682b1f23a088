#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "notation/notation.h"
#include "playback/tempo_map.h"
#include "playback/timeline.h"
#include "player/player_document.h"
#include "player/shown_issues.h"
#include "project/project.h"

namespace plivora {

// Everything the views, playback, the command line and the exports read from
// one project value, computed once.
struct ProjectDerived {
    BuiltPlayerDocument player;      // the press score and its checks
    std::vector<ShownIssue> issues;  // the list the editor shows
    IssueCounts counts;
    PlaybackTimeline timeline;  // what the transport plays
    TempoMap tempoMap{kPpq, {}};
    Notation notation;  // the written score, with its whole-score extents
    // Tells this value from every other one its cache built (0 when built
    // outside a cache): what is drawn from it is kept by it.
    std::uint64_t generation = 0;
};

ProjectDerived deriveFromProject(const Project& project);

// Only what the checks find (the issue list and its counts), for a caller that
// shows nothing else: the press score goes as soon as it is checked, and no
// timeline or written score is built.
struct ProjectChecks {
    std::vector<ShownIssue> issues;
    IssueCounts counts;
};
ProjectChecks checkProject(const Project& project);

// Keeps the derived data of the few projects visited last, so that undo and
// redo, and every view asking about the same project, never rebuild it. A
// value handed out stays whole for its holder after the cache lets it go.
class DerivedData {
public:
    static constexpr std::size_t kKept = 8;

    std::shared_ptr<const ProjectDerived> of(const ProjectPtr& project);
    std::size_t builds() const { return builds_; }

private:
    struct Entry {
        std::weak_ptr<const Project> project;
        const Project* address;
        std::shared_ptr<const ProjectDerived> derived;
    };
    std::deque<Entry> entries_;  // most recent first
    std::size_t builds_ = 0;
};

}  // namespace plivora
