#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editor/state/editor_state.h"
#include "editor/workflows/file_access.h"
#include "editor/workflows/platform.h"

namespace plivora {

// Renders a file and saves it as `kind`: to `knownPath` without asking, or
// where the user picks. A render that throws or a write that fails reports
// "error.save"; `saved` hears where the file went. `changed` follows every
// outcome but a cancel. An answer that comes after the state is gone does
// nothing.
using SavedFile = std::function<void(EditorState& state, const std::string& path)>;
void saveCommand(EditorState& state, Platform& platform, SaveKind kind, const std::function<Bytes()>& render,
                 const std::optional<std::string>& knownPath, SavedFile saved, std::function<void()> changed);

}  // namespace plivora
