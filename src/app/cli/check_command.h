#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace plivora::cli {

// plivora check INPUT [--instrument ID]: the issue list the editor would show,
// a line per issue, then a summary. Exits 0 without errors, 3 with errors.
int checkCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

inline constexpr int kExitHasErrors = 3;

}  // namespace plivora::cli
