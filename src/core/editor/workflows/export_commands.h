#pragma once

#include <functional>
#include <optional>

#include "base/progress.h"
#include "edit/mark_operations.h"
#include "editor/state/derived_data.h"
#include "editor/state/editor_state.h"
#include "editor/workflows/file_access.h"
#include "editor/workflows/platform.h"

namespace plivora {

// The export commands. Each reports in the message line and calls `changed`
// on the interface thread when the state has changed; none changes the
// project, the history, the file name or the path.

// "Export for player". `handed` is the project the score-info dialog hands
// back once it completed the info; without it, incomplete info opens that
// dialog (with title and composer required) and the export waits for it. The
// library kind opens the library dialog instead of saving a file.
void exportForPlayerCommand(EditorState& state, Platform& platform, ExportKind kind, ProjectPtr handed,
                            DerivedData& derived, std::function<void()> changed);

// Confirms the score-info dialog: the info becomes an edit and remembered
// authors learn the composer (`rememberAuthor`); an export that waited for
// the dialog goes on with the new project.
void confirmScoreInfo(EditorState& state, Platform& platform, const ScoreInfo& info, DerivedData& derived,
                      const std::function<void(const std::string& composer)>& rememberAuthor,
                      std::function<void()> changed);
void cancelScoreInfo(EditorState& state);

// Makes the file of an export from the project, telling its progress: the
// core's MusicXML and sound files, or the PDF of the layer that paints.
using ScoreFileMaker = std::function<Bytes(const Project& project, const ProgressReport& progress)>;

// "Export score" as PDF or MusicXML: the bytes come from `make` (the present
// project's notation engraved or written out), which reports its progress
// through the state.
void exportScoreCommand(EditorState& state, Platform& platform, SaveKind format, const ScoreFileMaker& make,
                        std::function<void()> changed);

// "Export score" as a sound file (WAV or FLAC), made by `make`. A piece with
// nothing to play (no note has a button) is refused before the dialog; once
// saved, the message says how many notes have no button and are not heard.
void exportSoundCommand(EditorState& state, Platform& platform, SaveKind format, const ScoreFileMaker& make,
                        std::function<void()> changed);

}  // namespace plivora
