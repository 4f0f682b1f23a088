#pragma once

#include <cstddef>
#include <deque>

#include "project/project.h"

namespace plivora {

// The present project with its undo and redo stacks. Projects are immutable,
// so the stacks share unchanged parts freely.
class ProjectHistory {
public:
    static constexpr std::size_t kMaxUndo = 200;

    // The new project becomes present; the old one joins the undo stack (the
    // oldest entry is dropped beyond kMaxUndo); the redo stack is emptied.
    void commit(ProjectPtr project);
    // The project becomes present with empty stacks.
    void reset(ProjectPtr project);
    void undo();
    void redo();

    const ProjectPtr& present() const { return present_; }
    bool hasPresent() const { return present_ != nullptr; }
    bool canUndo() const { return !past_.empty(); }
    bool canRedo() const { return !future_.empty(); }
    const std::deque<ProjectPtr>& past() const { return past_; }      // oldest first
    const std::deque<ProjectPtr>& future() const { return future_; }  // next first

private:
    std::deque<ProjectPtr> past_;
    ProjectPtr present_;
    std::deque<ProjectPtr> future_;
};

}  // namespace plivora
