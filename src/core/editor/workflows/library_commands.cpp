/*
 * Packs the present project into a submission and sends it to the library. The answer arrives in a
 * callback that reaches the editor through a guard, updates the dialog and message line, and then
 * tells the caller.
 */
#include "editor/workflows/library_commands.h"

#include "io/base64.h"
#include "project/project_file.h"

namespace plivora {

namespace {

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\n\r\f\v";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    // The end is inclusive, hence the + 1: for "  hi " first is 2 and last is 3, which gives a
    // length of 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

LibrarySubmission librarySubmissionFor(const EditorState& state, const std::string& base, const std::string& note) {
    LibrarySubmission submission;
    submission.base = base;
    submission.name = (state.fileName().empty() ? std::string("project") : state.fileName()) + ".accproj";
    // Without a project the data stays as the submission's default; sendToLibrary turns that case
    // away beforehand.
    if (state.project()) submission.data = toBase64(writeProject(*state.project()));
    submission.note = trimmed(note);
    return submission;
}

void sendToLibrary(EditorState& state, HttpClient& client, const std::optional<std::string>& token,
                   const std::string& base, const std::string& note, std::function<void(bool sent)> finished,
                   std::chrono::milliseconds timeLimit) {
    if (!state.project()) return finished(false);
    librarySubmit(
        client, token, librarySubmissionFor(state, base, note),
        [guard = state.guard(), finished = std::move(finished)](LibraryResult result) {
            EditorState* live = guard.get();
            // Once the editor is gone, neither the state nor `finished` is touched.
            if (!live) return;
            if (result.ok) {
                live->closeDialog();
                live->report(MessageKind::Info, "library.sent");
            } else {
                live->report(MessageKind::Error, "library.error." + libraryErrorCode(result.error));
            }
            finished(result.ok);
        },
        timeLimit);
}

}  // namespace plivora
