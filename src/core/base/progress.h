#pragma once

#include <cstddef>
#include <functional>

namespace plivora {

// Long work tells how far it has come: `done` of `total` steps, or a total of
// 0 while how far is not known. It is called on the thread that does the
// work; an empty one listens to nothing.
using ProgressReport = std::function<void(std::size_t done, std::size_t total)>;

inline void tellProgress(const ProgressReport& report, std::size_t done, std::size_t total) {
    if (report) report(done, total);
}

}  // namespace plivora
