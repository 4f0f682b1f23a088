#pragma once

#include <string>

namespace plivora::app {

// Why the window cannot open here, or "" when a display is there. Qt aborts
// the whole process when its platform plugin finds no display, so the editor
// asks first and can fail cleanly instead.
std::string missingDisplay();

}  // namespace plivora::app
