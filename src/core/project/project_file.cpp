/*
 * Packs a project into its three-entry container and unpacks it again. Saving builds the three
 * JSON texts and zips them together. Loading goes from cheap to costly: the manifest decides
 * whether to go on, then the instrument and project texts are unpacked, the project is parsed and
 * restored, and last its instrument is resolved and the notes' buttons are fitted to it. Faults of
 * the container, the JSON and the instrument come out under the one code "not-project", with the
 * entry at fault in the detail where it is known; other errors pass through with their own code.
 */
#include "project/project_file.h"

#include "base/error.h"
#include "instrument/instrument_file.h"
#include "io/json_reader.h"
#include "io/json_record_writer.h"
#include "io/zip_archive.h"
#include "project/project_fields.h"
#include "project/project_json.h"
#include "project/saved_project.h"

namespace plivora {

namespace {

constexpr const char* kManifest = "manifest.json";
constexpr const char* kInstrument = "instrument.json";
constexpr const char* kProject = "project.json";
// The highest version checkManifest lets through; raising it declares that readProject understands
// the newer data.
constexpr int kFormatVersion = 1;

[[noreturn]] void notProject(const std::string& detail) { throw Error("not-project", detail); }
// The fixed texts say what kind of failure it is; the reason in brackets
// says what to look at.
[[noreturn]] void invalidData(const std::string& reason) {
    notProject("project data is not valid JSON (" + reason + ")");
}

// What "manifest.json" holds: enough to tell an .accproj file and its age.
struct ProjectManifest {
    // The initializer is just a starting value: writeProject passes the project's own version.
    int formatVersion = kFormatVersion;
    Meta meta;
};

template <class V, RecordOf<ProjectManifest> R>
void fields(V& v, R& m) {
    // Must stay the same word that checkManifest looks for, or files saved here could not be
    // opened again.
    v.constant("format", "accproj");
    v("formatVersion", m.formatVersion);
    v("meta", m.meta);
}

// The manifest decides whether the rest is ours to read.
void checkManifest(std::string_view text) {
    // Held outside the try block because root and the values found in it are used after it and
    // need the document alive.
    std::optional<JsonDocument> manifest;
    try {
        manifest.emplace(text);
    } catch (const JsonShapeError& e) {
        invalidData(std::string(kManifest) + ": " + e.what());
    }
    JsonValue root = manifest->root();
    if (!root.isObject()) invalidData(std::string(kManifest) + ": expected an object");
    std::optional<JsonValue> format = root.find("format");
    // Tested before the version, so a foreign zip that happens to hold a "manifest.json" is called
    // not an .accproj file rather than too new. A format that is not a string ends the same way.
    if (!format || !format->isString() || format->string("format") != "accproj") notProject("not an .accproj file");
    std::optional<JsonValue> version = root.find("formatVersion");
    if (version && !version->isNull()) {
        if (!version->isNumber()) invalidData(std::string(kManifest) + ": formatVersion: expected a number");
        // Compared as a real number, so no value is rounded into range: 0 and 1 pass, 1.5 and 2
        // are too new. A missing or null version passes as well.
        if (version->real("formatVersion") > kFormatVersion)
            throw Error("too-new", "project was made by a newer editor");
    }
}

// Buttons saved for an earlier layout of a built-in move to the buttons that
// now play the same pitches.
void remapButtons(Project& project, const ResolvedInstrument& resolved) {
    // With any other instrument the saved buttons stay as they are.
    if (!resolved.isBuiltIn()) return;
    const std::vector<LeftModeChange>& leftMode = project.leftMode.get();
    // The mode in force before the first left-hand change; empty text if the left hand has no
    // modes.
    std::string firstLeftMode =
        resolved.instrument->leftHand.modes().empty() ? "" : resolved.instrument->leftHand.modes().front().id;
    NoteList::Editor editor(project.notes);
    for (std::size_t i = 0; i < editor.size(); ++i) {
        const Note& note = editor[i];
        if (!note.hand || !note.assignment) continue;
        // Right-hand notes keep "main". The view points into leftMode or firstLeftMode, which both
        // outlive the loop.
        std::string_view mode = "main";
        if (*note.hand == Hand::L) {
            // With changes at ticks 0 and 960, a note at 1000 gets the mode set at 960. A negative
            // index means no change has come yet, so the first mode applies.
            std::ptrdiff_t at = lastAtOrBefore(leftMode, note.tick);
            mode = at >= 0 ? std::string_view(leftMode[static_cast<std::size_t>(at)].mode)
                           : std::string_view(firstLeftMode);
        }
        std::string button = resolved.remapButton(*note.hand, mode, note.assignment->button);
        if (button != note.assignment->button) editor.mut(i).assignment->button = std::move(button);
    }
    project.notes = editor.finish();
}

}  // namespace

Bytes writeProject(const Project& project, std::time_t savedAt) {
    // Checked first because the instrument is dereferenced below.
    if (!project.instrument) throw Error("write-failed", "project has no instrument");
    // A file the reader would refuse is never written: the save fails, and
    // the file already there stays as it was.
    if (project.notes.size() > kMaxStoredNotes)
        throw Error("too-large", "the project has more than " + std::to_string(kMaxStoredNotes) + " notes");
    // Repeats the version and meta that "project.json" also holds, so they can be read without
    // parsing the notes.
    std::string manifest = jsonText(ProjectManifest{project.formatVersion, project.meta});
    std::string instrument = writeInstrument(*project.instrument);
    std::string data = projectJsonText(project);
    const ZipEntryData entries[] = {
        {kManifest, asBytes(manifest)},
        {kInstrument, asBytes(instrument)},
        {kProject, asBytes(data)},
    };
    return writeZip(entries, savedAt);
}

Project readProject(ByteView bytes) {
    Bytes manifest, instrument, data;
    // Stays null while the archive is opened, so a fault there is reported without an entry name.
    const char* entry = nullptr;  // the one being read
    try {
        ZipArchive archive(bytes);
        if (!archive.contains(kManifest) || !archive.contains(kInstrument) || !archive.contains(kProject))
            notProject("project files are missing");
        // The assignment inside the argument takes effect before read runs, so a failed read is
        // blamed on the right entry. Checking the manifest before unpacking the others lets a
        // newer file be reported as "too-new" even if its data has changed shape.
        manifest = archive.read(entry = kManifest);
        checkManifest(asText(manifest));
        instrument = archive.read(entry = kInstrument);
        // The largest entry, read with the room its parser needs past the end.
        data = archive.read(entry = kProject, JsonDocument::kPadding);
    } catch (const Error& e) {
        // The errors of checkManifest and of the missing-files test carry other codes and leave
        // here unchanged.
        if (e.code() != "bad-zip") throw;
        notProject("file is not a zip container (" + (entry ? std::string(entry) + ": " : "") + e.detail() + ")");
    }

    try {
        std::string_view text = asText(data);
        // The last kPadding bytes of data are not JSON. They are cut from the view but must stay
        // readable behind it for the parser.
        Project project = projectFromJsonText(text.substr(0, text.size() - JsonDocument::kPadding));
        // Swapping with an empty buffer frees the text before the remaining steps. The view in
        // text dangles from here on.
        Bytes().swap(data);
        if (std::optional<std::string> failure = restoreSavedProject(project))
            invalidData(std::string(kProject) + ": " + *failure);
        ResolvedInstrument resolved = resolveInstrument(asText(instrument));
        project.instrument = resolved.instrument;
        // Comes last: it needs the notes and left modes already restored as well as the resolved
        // instrument.
        remapButtons(project, resolved);
        return project;
    } catch (const JsonShapeError& e) {
        invalidData(std::string(kProject) + ": " + e.what());
    } catch (const Error& e) {
        // A "too-large" from projectFromJsonText, for one, keeps its code.
        if (e.code() != "bad-instrument") throw;
        invalidData(std::string(kInstrument) + ": " + e.detail());
    }
}

}  // namespace plivora
