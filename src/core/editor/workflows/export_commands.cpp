/*
 * Runs the editor's exports as one chain: check the present project, refuse or ask first where
 * something is lacking, then hand saveCommand one function that makes the bytes and another that
 * reports success. The player export can stop at the score-info dialog, and confirmScoreInfo
 * resumes it with the edited project. Score and sound exports share saveMadeFile and differ in
 * their checks and messages.
 */
#include "editor/workflows/export_commands.h"

#include "edit/mark_operations.h"
#include "editor/workflows/save_command.h"
#include "export/player_export.h"
#include "instrument/display_name.h"
#include "playback/timeline.h"
#include "player/player_document.h"

namespace plivora {

namespace {

std::map<std::string, InstrumentPtr> catalogueOf(const EditorState& state) { return state.instruments(); }

void report(EditorState& state, MessageKind kind, const std::string& key, const TextParams& params = {}) {
    state.report(kind, key, params);
}

// An id that the catalogue does not know stands in for its own name, so the message still lists
// it.
std::string instrumentNames(const EditorState& state, const std::vector<std::string>& ids) {
    std::string names;
    for (const std::string& id : ids) {
        auto it = state.instruments().find(id);
        std::string name =
            it != state.instruments().end() ? displayName(it->second->name, state.translator().language()) : id;
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

// Saves the file `make` writes of `project`, telling the window it is
// working while the file is made.
void saveMadeFile(EditorState& state, Platform& platform, SaveKind format, const ScoreFileMaker& make,
                  const Project& project, SavedFile saved, std::function<void()> changed) {
    // The nullopt stands where saveProject passes the known path, so an export does not reuse the
    // project's path. The maker holds its captures by reference and must run while they are alive.
    saveCommand(
        state, platform, format,
        [&] {
            state.showWorking();
            return make(project, state.progress());
        },
        std::nullopt, std::move(saved), std::move(changed));
}

}  // namespace

void exportForPlayerCommand(EditorState& state, Platform& platform, ExportKind kind, ProjectPtr handed,
                            DerivedData& derived, std::function<void()> changed) {
    // A handed project wins over the state's own. It also means the info dialog has been
    // confirmed, so the check below is skipped and the dialog cannot open a second time.
    ProjectPtr project = handed ? handed : state.project();
    if (!project) return;
    if (!handed && !missingScoreInfo(*project, state.translator().language()).empty()) {
        // The kind travels with the dialog, and confirmScoreInfo picks it up again to resume the
        // export.
        state.openDialog(dialog::ScoreInfo{kind});
        return changed();
    }
    if (kind == ExportKind::Library) {
        state.openDialog(dialog::Library{});
        return changed();
    }
    state.showWorking();
    const std::shared_ptr<const ProjectDerived> built = derived.of(project);
    PlayerExport exported = exportForPlayer(project, built->player, catalogueOf(state));
    // Validation errors end the export here, before a location is asked for.
    if (exported.validationErrors > 0) {
        report(state, MessageKind::Error, "error.export", {{"count", std::to_string(exported.validationErrors)}});
        return changed();
    }
    bool variantsFailed = !exported.failedVariants.empty();
    // Failed variants do not stop the export. `changed` runs now so that the error can show during
    // the save, and the callback below stays silent afterwards so that "exported" does not replace
    // it.
    if (variantsFailed) {
        report(state, MessageKind::Error, "variantsError",
               {{"names", instrumentNames(state, exported.failedVariants)}});
        changed();
    }
    // The maker borrows `exported` and moves its bytes out, so it can deliver them only once and
    // only while this function is running.
    saveCommand(
        state, platform, SaveKind::Player, [&exported] { return std::move(exported.bytes); }, std::nullopt,
        [variantsFailed](EditorState& saved, const std::string&) {
            if (!variantsFailed) report(saved, MessageKind::Info, "exported");
        },
        std::move(changed));
}

void confirmScoreInfo(EditorState& state, Platform& platform, const ScoreInfo& info, DerivedData& derived,
                      const std::function<void(const std::string& composer)>& rememberAuthor,
                      std::function<void()> changed) {
    if (!state.project()) return;
    if (rememberAuthor) rememberAuthor(info.composer);
    state.applyEdit(applyScoreInfo(state.project(), info));
    // Read before closeDialog, because the waiting kind belongs to the dialog that is about to
    // close.
    std::optional<ExportKind> waiting = state.exportAfterInfo();
    state.closeDialog();
    changed();
    // Passing the edited project as `handed` skips the completeness check. `changed` is moved only
    // here, after its own call above.
    if (waiting) exportForPlayerCommand(state, platform, *waiting, state.project(), derived, std::move(changed));
}

void cancelScoreInfo(EditorState& state) {
    if (state.dialogAs<dialog::ScoreInfo>()) state.closeDialog();
}

void exportScoreCommand(EditorState& state, Platform& platform, SaveKind format, const ScoreFileMaker& make,
                        std::function<void()> changed) {
    ProjectPtr project = state.project();
    if (!project) return;
    saveMadeFile(
        state, platform, format, make, *project,
        [](EditorState& saved, const std::string& path) {
            report(saved, MessageKind::Info, "scoreExported", {{"name", fileNameOf(path)}});
        },
        std::move(changed));
}

void exportSoundCommand(EditorState& state, Platform& platform, SaveKind format, const ScoreFileMaker& make,
                        std::function<void()> changed) {
    ProjectPtr project = state.project();
    if (!project) return;
    // The timeline decides, not the number of notes: a project whose notes give no press is
    // refused before the maker runs.
    if (buildTimeline(buildPlayerDocument(*project).document).presses.empty()) {
        report(state, MessageKind::Error, "error.nothingToPlay");
        return changed();
    }
    // Counted from the project that is written and captured by value, so the message after the
    // save fits the file even if the project is edited meanwhile.
    const std::size_t unheard = notesWithoutButton(*project);
    saveMadeFile(
        state, platform, format, make, *project,
        [unheard](EditorState& saved, const std::string& path) {
            if (unheard == 0)
                report(saved, MessageKind::Info, "soundExported", {{"name", fileNameOf(path)}});
            else
                report(saved, MessageKind::Info, "soundExportedUnheard",
                       {{"name", fileNameOf(path)}, {"count", std::to_string(unheard)}});
        },
        std::move(changed));
}

}  // namespace plivora
