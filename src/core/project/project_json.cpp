#include "project/project_json.h"

#include "base/error.h"
#include "io/json_list_split.h"
#include "io/json_record_reader.h"
#include "io/json_record_writer.h"
#include "project/project_fields.h"

namespace plivora {

std::string projectJsonText(const Project& project) { return jsonText(project, 0, 256 + project.notes.size() * 160); }

Project projectFromJson(const JsonValue& root) { return readJsonRecord<Project>(root, "project"); }

namespace {

// The text a run of notes is parsed from at a time.
constexpr std::size_t kNotesRunBytes = 1 << 20;

[[noreturn]] void tooManyNotes() {
    throw Error("too-large", "the project has more than " + std::to_string(kMaxStoredNotes) + " notes");
}

}  // namespace

Project projectFromJsonText(std::string_view text) {
    std::optional<JsonListSplit> split = splitTopLevelList(text, "notes", kNotesRunBytes);
    if (!split) {
        JsonDocument document(text, JsonDocument::Padded{});
        Project project = projectFromJson(document.root());
        if (project.notes.size() > kMaxStoredNotes) tooManyNotes();
        return project;
    }
    // Everything but the notes, with an empty list in their place.
    std::string rest;
    rest.reserve(text.size() - (split->end - split->begin) + 2);
    rest.append(text.substr(0, split->begin)).append("[]").append(text.substr(split->end));
    Project project;
    std::size_t words = 0;
    {
        JsonDocument document(rest);
        words += document.words();
        project = projectFromJson(document.root());
    }
    // The parsed forms of all the runs together stay within the bound of one document.
    JsonReadContext ctx;
    NoteList::Editor notes{NoteList()};
    std::string run;
    for (const JsonListSplit::Run& at : split->runs) {
        run.assign("[").append(text.substr(at.begin, at.end - at.begin)).append("]");
        JsonDocument document(run);
        words += document.words();
        if (words > JsonDocument::kMaxJsonWords) throw JsonShapeError("not valid JSON");
        for (JsonValue item : document.root()) {
            Note note;
            readJsonValue(item, note, {}, "notes", ctx);
            notes.push_back(std::move(note));
        }
        if (notes.size() > kMaxStoredNotes) tooManyNotes();
    }
    project.notes = notes.finish();
    return project;
}

}  // namespace plivora
