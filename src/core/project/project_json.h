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

}  // namespace plivora
