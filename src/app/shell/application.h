#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace plivora::app {

// What the editor is started with: `plivora [--lang CODE] [FILE]`.
struct EditorStart {
    std::string file;
    // The interface language for this run only; the stored choice stays.
    std::optional<std::string> language;
};

// The start of the editor from its arguments, when they ask for the editor
// with a language; an unknown language or a missing code is told on `err`
// and gives nothing. Arguments without --lang are not the editor's to read.
std::optional<EditorStart> editorStartWithLanguage(const std::vector<std::string>& args, std::ostream& err);

// Starts the editor window and runs its event loop. The file, when there is
// one, is opened or imported at start.
int runEditor(int& argc, char** argv, const EditorStart& start);

}  // namespace plivora::app
