/*
 * Rebuilds the press score for each further instrument the project lists, and sorts the outcomes
 * into finished scores and failed ids.
 */
#include "player/variants.h"

#include <algorithm>

#include "edit/editing.h"

namespace plivora {

PreparedVariants prepareVariants(const ProjectPtr& project, const std::map<std::string, InstrumentPtr>& catalogue) {
    PreparedVariants result;
    if (!project->variants) return result;
    for (const std::string& id : *project->variants) {
        auto it = catalogue.find(id);
        // Such ids are passed over silently and appear in neither result list.
        if (it == catalogue.end() || id == project->instrument->id) continue;
        ProjectPtr switched = switchInstrument(project, it->second);
        BuiltPlayerDocument built = buildPlayerDocument(*switched);
        // Warnings do not fail a variant; a single error does, and then only its id is kept.
        bool failed = std::any_of(built.issues.begin(), built.issues.end(),
                                  [](const PlayerIssue& i) { return i.level == IssueLevel::Error; });
        if (failed)
            result.failed.push_back(id);
        else
            result.variants.push_back({built.document.instrument, std::move(built.document.score)});
    }
    return result;
}

}  // namespace plivora
