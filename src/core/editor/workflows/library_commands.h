#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "editor/state/editor_state.h"
#include "library/library_submit.h"

namespace plivora {

// The longest note to the administrator, in characters.
inline constexpr std::size_t kMaxLibraryNote = 500;

// What the present project is sent as: the editor's file name (or "project")
// with ".accproj", the project file in Base64, the note without the blanks
// around it.
LibrarySubmission librarySubmissionFor(const EditorState& state, const std::string& base, const std::string& note);

// Sends the present project to the library. Success closes the dialog and
// says so in the message line; a failure leaves the dialog open and shows the
// message of its code. `finished` runs once, later, with whether it went.
void sendToLibrary(EditorState& state, HttpClient& client, const std::optional<std::string>& token,
                   const std::string& base, const std::string& note, std::function<void(bool sent)> finished,
                   std::chrono::milliseconds timeLimit = kLibraryTimeLimit);

}  // namespace plivora
