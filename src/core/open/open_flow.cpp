#include "open/open_flow.h"

#include "arrange/arranger.h"
#include "arrange/chord_labels.h"
#include "base/error.h"
#include "base/file_names.h"
#include "edit/accompany.h"
#include "edit/hand_operations.h"
#include "import/import_file.h"
#include "import/lilypond/lilypond_source.h"
#include "open/create_project.h"
#include "project/project_file.h"

namespace plivora {

namespace {

bool isProjectFile(const std::string& name) {
    std::size_t dot = name.find_last_of('.');
    return dot != std::string::npos && extensionOf(name) == "accproj";
}

// The last steps of every import, in one place: with several sources, the
// hands per source (Ask: the dialog decides, and its confirmation finishes
// the import; Automatic: every source on "auto", as confirming the dialog
// unchanged would), then the arranger decides hands, buttons and fingers, and
// chord labels and bracketed basses are derived.
void finishImport(OpenedDocument& document, HandsChoice hands) {
    const auto& sources = document.project->sources.get();
    if (sources.size() > 1) {
        if (hands == HandsChoice::Ask) {
            document.needsHands = true;
            return;
        }
        std::map<std::string, SourceHand> automatic;
        for (const Source& source : sources) automatic[source.key] = SourceHand::Auto;
        document.project = applySourceHands(document.project, automatic);
    } else {
        ProjectPtr arranged = arrange(document.project);
        // A lead sheet: the dialog offers its left hand from the chord symbols.
        if (hands == HandsChoice::Ask && isLeadSheet(*arranged)) {
            document.needsHands = true;
            return;
        }
        document.project = arranged;
    }
    document.project = deriveChordLabels(document.project);
    document.arranged = true;
}

ImportedScore runLilyPondRoute(const OpenRequest& request) {
    if (!request.runLilyPond || !request.path)
        throw ImportError("failed", "a LilyPond source is opened from its file", ImportErrorKind::LilyPond);
    return lilypondScore(request.runLilyPond(*request.path));
}

}  // namespace

OpenedDocument openDocument(const OpenRequest& request) {
    if (isProjectFile(request.name)) {
        OpenedDocument document;
        document.name = baseName(request.name);
        document.project = std::make_shared<const Project>(readProject(request.bytes));
        document.path = request.path;
        return document;
    }
    if (isLilyPondSource(request.name)) return openImportedScore(request, runLilyPondRoute(request));
    return openImportedScore(request, importFile(request.name, request.bytes));
}

OpenedDocument openImportedScore(const OpenRequest& request, ImportedScore score) {
    OpenedDocument document;
    document.name = baseName(request.name);
    if (!request.instrument) throw Error("failed", "no instrument chosen for the import");
    std::string title = score.title && !score.title->empty() ? *score.title : document.name;
    Project project = createProject(score, request.instrument, title);
    project.leftSystem = request.leftSystem;
    document.project = std::make_shared<const Project>(std::move(project));
    document.imported = true;
    finishImport(document, request.hands);
    return document;
}

}  // namespace plivora
