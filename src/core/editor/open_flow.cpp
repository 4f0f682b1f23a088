#include "editor/open_flow.h"

#include "base/error.h"
#include "editor/file_access.h"
#include "import/import_file.h"
#include "project/create_project.h"
#include "project/project_file.h"

namespace plivora {

namespace {

bool isProjectFile(const std::string& name) {
    std::size_t dot = name.find_last_of('.');
    return dot != std::string::npos && extensionOf(name) == "accproj";
}

// The last steps of every import, in one place: with several sources, the
// hands per source (Ask: the dialog decides, and this runs after it;
// Automatic: every source on "auto"), then the arranger decides hands,
// buttons and fingers, then chord labels and bracketed basses are derived.
// The arranger is not part of the program yet: until it is, the project is
// delivered exactly as createProject built it, and `arranged` says so.
void finishImport(OpenedDocument& document, HandsChoice hands) {
    if (hands == HandsChoice::Ask && document.project->sources.size() > 1) {
        document.needsHands = true;
        return;
    }
    // Here: arrange (automatic hands when there are several sources), then
    // derive chord labels; set `arranged`.
}

}  // namespace

OpenedDocument openDocument(const OpenRequest& request) {
    OpenedDocument document;
    document.name = baseName(request.name);
    if (isProjectFile(request.name)) {
        document.project = std::make_shared<const Project>(readProject(request.bytes));
        document.path = request.path;
        return document;
    }

    if (!request.instrument) throw Error("failed", "no instrument chosen for the import");
    ImportedScore score = importFile(request.name, request.bytes);
    std::string title = score.title && !score.title->empty() ? *score.title : document.name;
    Project project = createProject(score, request.instrument, title);
    project.leftSystem = request.leftSystem;
    document.project = std::make_shared<const Project>(std::move(project));
    document.imported = true;
    finishImport(document, request.hands);
    return document;
}

}  // namespace plivora
