#pragma once

#include <string>

#include "io/json_reader.h"
#include "project/project.h"

namespace plivora {

// The "project.json" text: every field of the project but its instrument, in
// the order of project_fields.h; absent optional fields are left out and a
// note's missing hand or assignment is written as null.
std::string projectJsonText(const Project& project);

// The project stored in "project.json", without its instrument. Throws
// JsonShapeError when the document does not have the project's shape.
Project projectFromJson(const JsonValue& root);

// The most notes a project file may hold: several times what one import
// brings in (kMaxProjectNotes), room for a piece grown long in the editor, and
// a bound on the memory a file of many tiny notes makes us take.
inline constexpr std::size_t kMaxStoredNotes = 400'000;

// The project in a "project.json" text followed by JsonDocument::kPadding
// readable bytes. The notes, nearly all of a large text, are parsed a run at a
// time into their list, so that no parsed form of the whole text is ever
// held. Throws JsonShapeError as projectFromJson does, and Error("too-large")
// past kMaxStoredNotes notes.
Project projectFromJsonText(std::string_view text);

}  // namespace plivora
