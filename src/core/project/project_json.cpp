#include "project/project_json.h"

#include "io/json_record_reader.h"
#include "io/json_record_writer.h"
#include "project/project_fields.h"

namespace plivora {

std::string projectJsonText(const Project& project) { return jsonText(project, 0, 256 + project.notes.size() * 160); }

Project projectFromJson(const JsonValue& root) { return readJsonRecord<Project>(root, "project"); }

}  // namespace plivora
