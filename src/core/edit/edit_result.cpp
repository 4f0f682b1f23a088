#include "edit/edit_result.h"

#include "arrange/arranger.h"

namespace plivora {

ProjectPtr finishEdit(const ProjectPtr& before, Project after, Rearrange rearrange) {
    if (after == *before) return before;
    return finishEdit(before, std::make_shared<const Project>(std::move(after)), rearrange);
}

ProjectPtr finishEdit(const ProjectPtr& before, const ProjectPtr& after, Rearrange rearrange) {
    if (after == before || *after == *before) return before;
    if (rearrange == Rearrange::No) return after;
    ProjectPtr arranged = arrange(after);
    // A change the arranger undoes (a hand set to the one it had) is no change.
    return *arranged == *before ? before : arranged;
}

}  // namespace plivora
