#pragma once

#include <functional>
#include <string>

#include "editor/state/editor_state.h"
#include "editor/workflows/platform.h"
#include "io/bytes.h"

namespace plivora {

// Opens or imports the file at `path` into the editor: the file is read
// through the platform, then taken through the open flow. Success opens the
// project (a fresh history, the "Opened" message); any failure shows the
// open error and leaves the present project as it was. `changed` runs on the
// interface thread once the state has changed.
void openPath(EditorState& state, Platform& platform, const std::string& path, std::function<void()> changed);

// Opens or imports a file already read; a score of several staves or tracks
// opens the staves-and-hands dialog (`dialog::Sources`) instead. False when
// the file could not be read as a score or a project.
bool openBytes(EditorState& state, const std::string& path, ByteView bytes);

// The LilyPond route of openPath: marks the state as importing, runs
// LilyPond, and then opens the score as a new project for the toolbar's
// instrument, arranged, or shows the failure in the message line. A stopped
// run shows nothing. `changed` is called after each change of the state.
void openLilyPondInEditor(EditorState& state, Platform& platform, const std::string& path,
                          std::function<void()> changed);

}  // namespace plivora
