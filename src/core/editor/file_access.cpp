/*
 * Supplies the file dialogs' filters and default names, and chains the platform's asynchronous
 * dialog and file calls into one answer. Opening goes from dialog to read, saving from an optional
 * dialog to write. Either way the caller's callback gets a single outcome: cancelled, failed with
 * the error, or done.
 */
#include "editor/file_access.h"

#include <memory>

namespace plivora {

const FileFilter& openFilter() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const FileFilter filter{"MIDI, MusicXML, MuseScore, LilyPond, Accordion project",
                                   {"mid", "midi", "musicxml", "xml", "mxl", "mscz", "mscx", "ly", "accproj"}};
    return filter;
}

const FileFilter& projectFilter() {
    static const FileFilter filter{"Accordion project", {"accproj"}};
    return filter;
}

const FileFilter& playerFilter() {
    static const FileFilter filter{"Accordion player file", {"accplay"}};
    return filter;
}

const FileFilter& musicXmlFilter() {
    static const FileFilter filter{"MusicXML", {"musicxml"}};
    return filter;
}

const FileFilter& pdfFilter() {
    static const FileFilter filter{"PDF", {"pdf"}};
    return filter;
}

const FileFilter& filterFor(SaveKind kind) {
    switch (kind) {
        case SaveKind::Player:
            return playerFilter();
        case SaveKind::MusicXml:
            return musicXmlFilter();
        case SaveKind::Pdf:
            return pdfFilter();
        case SaveKind::Project:
            // Project leaves the switch and shares the final return.
            break;
    }
    return projectFilter();
}

// The extension is appended without looking at the name, so the name should come without one:
// "waltz" saved as Player gives "waltz.accplay", and an empty name saved as Pdf gives "score.pdf".
std::string defaultSaveName(std::string_view fileName, SaveKind kind) {
    std::string name(fileName);
    if (name.empty()) {
        switch (kind) {
            case SaveKind::Project:
                name = "project";
                break;
            case SaveKind::Player:
                name = "song";
                break;
            case SaveKind::MusicXml:
            case SaveKind::Pdf:
                name = "score";
                break;
        }
    }
    return name + "." + filterFor(kind).extensions.front();
}

void openFile(Platform& platform, const std::vector<FileFilter>& filters, std::function<void(OpenOutcome)> done) {
    // Both the dialog callback and the nested read callback may have to answer, so they share one
    // copy of the function; each path through them calls it once.
    auto finish = std::make_shared<std::function<void(OpenOutcome)>>(std::move(done));
    platform.showOpenDialog(filters, [&platform, finish](std::optional<std::string> path) {
        if (!path) return (*finish)({FileStatus::Cancelled, {}, {}});
        platform.readFile(*path, [finish, path = *path](FileResult result) {
            if (!result.ok) return (*finish)({FileStatus::Failed, {}, result.error});
            (*finish)({FileStatus::Done, {fileNameOf(path), path, std::move(result.bytes)}, {}});
        });
    });
}

void saveFile(Platform& platform, Bytes bytes, const std::string& defaultName, const FileFilter& filter,
              const std::optional<std::string>& knownPath, std::function<void(SaveOutcome)> done) {
    auto finish = std::make_shared<std::function<void(SaveOutcome)>>(std::move(done));
    // The lambda is mutable because it moves the bytes out when it writes, which makes it good for
    // one call only.
    auto write = [&platform, finish, bytes = std::move(bytes)](std::optional<std::string> path) mutable {
        if (!path) return (*finish)({FileStatus::Cancelled, {}, {}});
        platform.writeFile(*path, std::move(bytes), [finish, path = *path](FileResult result) {
            if (!result.ok) return (*finish)({FileStatus::Failed, {}, result.error});
            (*finish)({FileStatus::Done, path, {}});
        });
    };
    // A known path skips the dialog and writes straight to that file.
    if (knownPath) return write(*knownPath);
    platform.showSaveDialog(defaultName, filter, std::move(write));
}

}  // namespace plivora
