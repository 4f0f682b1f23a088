/*
 * Keeps undo and redo by moving project pointers between two stacks around the present one, each
 * with its nearest step at the inner end.
 */
#include "editor/state/project_history.h"

namespace plivora {

void ProjectHistory::commit(ProjectPtr project) {
    if (present_) {
        past_.push_back(std::move(present_));
        while (past_.size() > kMaxUndo) past_.pop_front();
    }
    present_ = std::move(project);
    future_.clear();
}

void ProjectHistory::reset(ProjectPtr project) {
    past_.clear();
    future_.clear();
    present_ = std::move(project);
}

void ProjectHistory::undo() {
    if (past_.empty()) return;
    if (present_) future_.push_front(std::move(present_));
    present_ = std::move(past_.back());
    past_.pop_back();
}

void ProjectHistory::redo() {
    if (future_.empty()) return;
    // No trimming is needed: redo only returns entries that undo took from this stack, so it
    // cannot outgrow kMaxUndo.
    if (present_) past_.push_back(std::move(present_));
    present_ = std::move(future_.front());
    future_.pop_front();
}

}  // namespace plivora
