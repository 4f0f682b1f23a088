/*
 * Computes what views and playback need from a project, and caches it per project object. The full
 * derivation and the checks-only one start from the same player document, which must exist before
 * issues can be listed and counted. The cache is searched by address and ordered by last use.
 */
#include "editor/state/derived_data.h"

#include "notation/notation_for_project.h"

namespace plivora {

ProjectDerived deriveFromProject(const Project& project) {
    ProjectDerived d;
    d.player = buildPlayerDocument(project);
    d.issues = shownIssues(project, d.player.document, d.player.issues);
    d.counts = countIssues(d.issues, d.player.issues);
    d.timeline = buildTimeline(d.player.document);
    d.tempoMap = TempoMap(project.ppq, project.tempo.get());
    d.notation = notationForProject(project);
    return d;
}

ProjectChecks checkProject(const Project& project) {
    BuiltPlayerDocument player = buildPlayerDocument(project);
    ProjectChecks checks;
    checks.issues = shownIssues(project, player.document, player.issues);
    checks.counts = countIssues(checks.issues, player.issues);
    return checks;
}

std::shared_ptr<const ProjectDerived> DerivedData::of(const ProjectPtr& project) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        // The weak pointer tells a live project from a new one at an old address.
        if (it->address != project.get() || it->project.expired()) continue;
        if (it != entries_.begin()) {
            // The entry is moved out before the erase, which would destroy it and invalidate the
            // iterator.
            Entry entry = std::move(*it);
            entries_.erase(it);
            entries_.push_front(std::move(entry));
        }
        return entries_.front().derived;
    }
    // Counted before use, so the first generation is 1 and 0 stays free for data built outside the
    // cache.
    ++builds_;
    auto derived = std::make_shared<ProjectDerived>(deriveFromProject(*project));
    derived->generation = builds_;
    entries_.push_front({project, project.get(), std::move(derived)});
    while (entries_.size() > kKept) entries_.pop_back();
    return entries_.front().derived;
}

}  // namespace plivora
