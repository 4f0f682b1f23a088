#pragma once

#include <string>

#include "io/json_document.h"
#include "io/json_writer.h"
#include "project/project.h"

namespace plivora {

// The "project.json" text: every field of the project but its instrument, in
// the model's order; absent optional fields are left out and a note's
// missing hand or assignment is written as null.
std::string projectJsonText(const Project& project);

// The meta record as the manifest and project.json write it.
void writeMeta(JsonWriter& w, const Meta& meta);

// The project stored in "project.json", without its instrument. Throws
// JsonShapeError when the document does not have the project's shape.
Project projectFromJson(const JsonValue& root);

}  // namespace plivora
