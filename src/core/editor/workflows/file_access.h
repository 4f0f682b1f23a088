#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_names.h"
#include "editor/workflows/platform.h"

namespace plivora {

// The filters the editor's dialogs use.
const FileFilter& openFilter();  // every readable kind, then the project

enum class SaveKind { Project, Player, MusicXml, Pdf, Wav, Flac };
// "Accordion project", "Accordion player file", "MusicXML", "PDF", "WAV" or "FLAC".
const FileFilter& filterFor(SaveKind kind);

// The name the save dialog offers: the editor's file name, or a word for the
// kind of file when there is none, with the filter's extension.
std::string defaultSaveName(std::string_view fileName, SaveKind kind);

struct OpenedFile {
    std::string name;  // with its extension, without folders
    std::string path;
    Bytes bytes;
};

enum class FileStatus { Done, Cancelled, Failed };

struct OpenOutcome {
    FileStatus status = FileStatus::Cancelled;
    OpenedFile file;
    std::string error;  // the system's text, when Failed
};

struct SaveOutcome {
    FileStatus status = FileStatus::Cancelled;
    std::string path;   // where the bytes went, when Done
    std::string error;  // the system's text, when Failed
};

// Asks for a file and reads it.
void openFile(Platform& platform, const std::vector<FileFilter>& filters, std::function<void(OpenOutcome)> done);

// Writes to `knownPath` without asking, or asks for a location first.
void saveFile(Platform& platform, Bytes bytes, const std::string& defaultName, const FileFilter& filter,
              const std::optional<std::string>& knownPath, std::function<void(SaveOutcome)> done);

}  // namespace plivora
