#pragma once

#include <functional>
#include <optional>
#include <string>

#include "import/imported_score.h"
#include "import/lilypond/lilypond_source.h"
#include "instrument/instrument.h"
#include "io/bytes.h"
#include "project/project.h"

namespace plivora {

// What to do with a score of several sources before arranging: the editor
// asks in the staves-and-hands dialog, the command line takes every source
// on "auto".
enum class HandsChoice { Ask, Automatic };

struct OpenRequest {
    std::string name;                 // the file's name with its extension
    std::optional<std::string> path;  // where it was read from, if anywhere
    ByteView bytes;
    InstrumentPtr instrument;                  // for imports: the toolbar's instrument
    LeftSystem leftSystem = LeftSystem::Auto;  // for imports: the editor's left-hand system
    HandsChoice hands = HandsChoice::Ask;
    // Runs LilyPond over a .ly file at `path` and waits for it (the command
    // line). The editor never waits: it takes importLilyPond and then
    // openImportedScore instead.
    std::function<LilyPondResult(const std::string& path)> runLilyPond;
};

struct OpenedDocument {
    ProjectPtr project;
    std::string name;                 // the base name, the editor's file name
    std::optional<std::string> path;  // set for a project file only: Save writes back there
    bool imported = false;
    // Imported with several sources under HandsChoice::Ask: the editor opens
    // the staves-and-hands dialog on `project` before anything is arranged.
    bool needsHands = false;
    bool arranged = false;
};

// The common open flow of the editor and the command line: a project file is
// read as it was saved; any other file is imported by its extension and
// becomes a new project for the request's instrument and left-hand system.
// A .ly file goes through LilyPond (`runLilyPond`) instead of importFile.
// Throws Error (ImportError for readers) on any failure.
OpenedDocument openDocument(const OpenRequest& request);

// The steps after reading: the score becomes a project for the request's
// instrument and left-hand system, arranged unless the hands are asked for.
OpenedDocument openImportedScore(const OpenRequest& request, ImportedScore score);

}  // namespace plivora
