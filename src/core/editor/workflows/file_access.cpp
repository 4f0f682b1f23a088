/*
 * Holds the dialogs' file kinds and turns the platform's dialog, read and write callbacks into a
 * single outcome for the caller. Opening and saving follow the same path: no location means
 * Cancelled, a failed transfer means Failed with the system's text, and otherwise the outcome is
 * Done. The platform is captured by reference, so it must outlive a pending dialog.
 */
#include "editor/workflows/file_access.h"

#include <memory>

namespace plivora {

const FileFilter& openFilter() {
    static const FileFilter filter{"MIDI, MusicXML, MuseScore, LilyPond, Accordion project",
                                   {"mid", "midi", "musicxml", "xml", "mxl", "mscz", "mscx", "ly", "accproj"}};
    return filter;
}

namespace {

// How the dialogs name each kind of saved file, and the word for an untitled one.
struct SavedFileKind {
    SaveKind kind;
    FileFilter filter;
    std::string_view untitled;
};

const SavedFileKind& savedFileKind(SaveKind kind) {
    // Being static, the table lets filterFor hand out references that stay valid. A new SaveKind
    // needs a row here, or it gets the project's filter and word.
    static const SavedFileKind kKinds[] = {
        {SaveKind::Project, {"Accordion project", {"accproj"}}, "project"},
        {SaveKind::Player, {"Accordion player file", {"accplay"}}, "song"},
        {SaveKind::MusicXml, {"MusicXML", {"musicxml"}}, "score"},
        {SaveKind::Pdf, {"PDF", {"pdf"}}, "score"},
        {SaveKind::Wav, {"WAV", {"wav"}}, "sound"},
        {SaveKind::Flac, {"FLAC", {"flac"}}, "sound"},
    };
    for (const SavedFileKind& k : kKinds)
        if (k.kind == kind) return k;
    return kKinds[0];
}

}  // namespace

const FileFilter& filterFor(SaveKind kind) { return savedFileKind(kind).filter; }

std::string defaultSaveName(std::string_view fileName, SaveKind kind) {
    std::string name(fileName.empty() ? savedFileKind(kind).untitled : fileName);
    // The first extension of the filter is the one offered, and it is appended without removing
    // anything: "waltz" as Player gives "waltz.accplay", an empty name as Wav gives "sound.wav".
    return name + "." + filterFor(kind).extensions.front();
}

void openFile(Platform& platform, const std::vector<FileFilter>& filters, std::function<void(OpenOutcome)> done) {
    // The dialog and read callbacks share one `done` through this pointer, whichever of them ends
    // up answering.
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
    // Mutable because the bytes are moved out on the write, so this callback can serve one write
    // only.
    auto write = [&platform, finish, bytes = std::move(bytes)](std::optional<std::string> path) mutable {
        if (!path) return (*finish)({FileStatus::Cancelled, {}, {}});
        platform.writeFile(*path, std::move(bytes), [finish, path = *path](FileResult result) {
            if (!result.ok) return (*finish)({FileStatus::Failed, {}, result.error});
            (*finish)({FileStatus::Done, path, {}});
        });
    };
    // A known path goes through the same callback as a chosen one, so both report their outcome
    // alike.
    if (knownPath) return write(*knownPath);
    platform.showSaveDialog(defaultName, filter, std::move(write));
}

}  // namespace plivora
