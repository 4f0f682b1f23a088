#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/lilypond/lilypond_source.h"
#include "io/bytes.h"

namespace plivora {

// A named filter of the open and save dialogs: "MIDI, ..." with its
// extensions without the dot.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// The answer of a file command: the bytes read (nothing for a write), or the
// system's description of what went wrong.
struct FileResult {
    bool ok = false;
    Bytes bytes;
    std::string error;

    static FileResult success(Bytes bytes = {}) { return {true, std::move(bytes), {}}; }
    static FileResult failure(std::string error) { return {false, {}, std::move(error)}; }
};

// What the user wants done with unsaved changes before they would be lost.
enum class UnsavedChoice { Save, Discard, Cancel };

// The question about unsaved changes, in the interface language.
struct UnsavedQuestion {
    std::string title;
    std::string text;
    std::string save;
    std::string discard;
    std::string cancel;
};

// Everything the editor needs from the operating system for files. Every
// command returns at once and delivers its answer later, on the interface
// thread, through `done`: the interface never waits for a dialog or a disk.
class Platform {
public:
    using PathDone = std::function<void(std::optional<std::string>)>;  // nothing when cancelled
    using FileDone = std::function<void(FileResult)>;
    using LilyPondDone = std::function<void(LilyPondResult)>;

    virtual ~Platform() = default;

    // One existing file, chosen with the filters.
    virtual void showOpenDialog(const std::vector<FileFilter>& filters, PathDone done) = 0;
    // A location to save to, offering `defaultName`.
    virtual void showSaveDialog(const std::string& defaultName, const FileFilter& filter, PathDone done) = 0;
    // The whole file.
    virtual void readFile(const std::string& path, FileDone done) = 0;
    // Replaces the file atomically: a failed write leaves it as it was.
    virtual void writeFile(const std::string& path, Bytes bytes, FileDone done) = 0;
    // Asks whether to save the changes first.
    virtual void askUnsavedChanges(const UnsavedQuestion& question, std::function<void(UnsavedChoice)> done) = 0;
    // Runs the installed LilyPond over the .ly file at `path`, away from the
    // interface thread, and delivers the events it wrote.
    virtual void lilypondEvents(const std::string& path, LilyPondDone done) = 0;
    // Stops every LilyPond run; each delivers Cancelled.
    virtual void cancelLilyPond() = 0;
    // The user opened the file at `path`, or saved the project there: the
    // recent-files list offers it next. Nothing by default.
    virtual void rememberFile(const std::string& path) { static_cast<void>(path); }
};

}  // namespace plivora
