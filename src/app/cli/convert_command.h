#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace plivora::cli {

// plivora convert INPUT OUTPUT [--instrument ID] [--left-system auto|ready|free]
// INPUT goes through the editor's open flow; OUTPUT is written atomically, so
// a failing conversion never creates or changes it.
int convertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace plivora::cli
