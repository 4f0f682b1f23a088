#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace plivora::cli {

// Exit codes of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// True when the arguments ask for a command rather than the editor: the editor
// takes no arguments or one file to open.
bool isCommand(const std::vector<std::string>& args);

// Runs a command. Never needs a display. Failures print
// "plivora: CODE: DETAIL" on `err`.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string usage();

}  // namespace plivora::cli
