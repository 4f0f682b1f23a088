#pragma once

#include <string>

namespace plivora::app {

// Starts the editor window and runs its event loop. `file`, when not empty,
// is opened or imported at start.
int runEditor(int& argc, char** argv, const std::string& file);

}  // namespace plivora::app
