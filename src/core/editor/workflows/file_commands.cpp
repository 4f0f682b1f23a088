/*
 * Opens, saves and imports projects for the editor. The callbacks of openFromDialog and
 * confirmDiscard reach the editor through a guard and stop when it is gone. A score that needs
 * choices waits as a pending project inside the sources dialog: previewSources builds the result
 * of a choice without changing the state, and confirmSources calls the same function before it
 * opens that result or applies it as an edit, so what was previewed is what is taken.
 */
#include "editor/workflows/file_commands.h"

#include "arrange/arranger.h"
#include "arrange/chord_labels.h"
#include "edit/accompany.h"
#include "edit/hand_operations.h"
#include "editor/view_models/dialog_model.h"
#include "editor/workflows/file_access.h"
#include "editor/workflows/open_workflow.h"
#include "editor/workflows/save_command.h"
#include "import/lilypond/lilypond_source.h"
#include "open/open_flow.h"
#include "project/project_file.h"

namespace plivora {

namespace {

void showError(EditorState& state, const char* key) { state.report(MessageKind::Error, key); }

// The pending project as the dialog's choice builds it, before the hands.
ProjectPtr choicesApplied(const EditorState& state, const SourcesChoice& choice) {
    // Dereferenced without a check, so the caller must know that the sources dialog is open;
    // previewSources tests it first.
    const dialog::Sources& pending = *state.dialogAs<dialog::Sources>();
    Project project = *pending.project;
    if (pending.importing) {
        auto chosen = state.instruments().find(choice.instrumentId);
        // An unknown instrument id keeps the pending instrument, and choosing the same one leaves
        // the registers alone.
        if (chosen != state.instruments().end() && chosen->second != project.instrument) {
            // The mapping needs the old and the new instrument, so it has to come before the
            // instrument is replaced.
            project.registers = mapRegisters(project.registers, *project.instrument, *chosen->second);
            project.instrument = chosen->second;
        }
        project.leftSystem = choice.leftSystem;
        // The left-hand mode changes of the pending project are dropped, and the import goes on
        // with an empty list.
        project.leftMode = std::vector<LeftModeChange>{};
    }
    // Set for imports and for open projects alike; an unset choice overwrites an earlier value
    // too.
    project.singleNoteChords = choice.singleNoteChords;
    return std::make_shared<const Project>(std::move(project));
}

}  // namespace

void openFromDialog(EditorState& state, Platform& platform, std::function<void()> changed) {
    openFile(platform, {openFilter()}, [guard = state.guard(), &platform, changed](OpenOutcome outcome) {
        EditorState* live = guard.get();
        if (!live || outcome.status == FileStatus::Cancelled) return;
        if (outcome.status == FileStatus::Failed) {
            showError(*live, "error.open");
            return changed();
        }
        // LilyPond sources are handed on by path, not by the bytes read here, and `changed` goes
        // along because the answer comes later.
        if (isLilyPondSource(outcome.file.name))
            return openLilyPondInEditor(*live, platform, outcome.file.path, changed);
        // Only a file that openBytes accepts is remembered, while `changed` runs either way.
        if (openBytes(*live, outcome.file.path, outcome.file.bytes)) platform.rememberFile(outcome.file.path);
        changed();
    });
}

void saveProject(EditorState& state, Platform& platform, bool askForPath, std::function<void()> changed) {
    ProjectPtr project = state.project();
    if (!project) return;
    saveCommand(
        state, platform, SaveKind::Project, [&project] { return writeProject(*project); },
        askForPath ? std::nullopt : state.filePath(),
        [project, &platform](EditorState& saved, const std::string& path) {
            saved.markSaved(project, path);
            platform.rememberFile(path);
            saved.report(MessageKind::Info, "saved");
        },
        std::move(changed));
}

void confirmDiscard(EditorState& state, Platform& platform, std::function<void()> changed,
                    std::function<void(bool proceed)> proceed) {
    if (!state.hasUnsavedChanges()) return proceed(true);
    const Translator& t = state.translator();
    UnsavedQuestion question{t.text("unsaved.title"), t.text("unsaved.text", {{"name", state.fileName()}}),
                             t.text("unsaved.save"), t.text("unsaved.discard"), t.text("cancel")};
    platform.askUnsavedChanges(question, [guard = state.guard(), &platform, changed, proceed](UnsavedChoice choice) {
        EditorState* live = guard.get();
        if (!live) return;
        if (choice == UnsavedChoice::Cancel) return proceed(false);
        if (choice == UnsavedChoice::Discard) return proceed(true);
        // The save reports no result of its own here. Whether to proceed is read from the unsaved
        // changes that remain, and the guard is asked again because the editor may be gone by
        // then.
        saveProject(*live, platform, false, [guard, changed, proceed] {
            changed();
            if (EditorState* saved = guard.get()) proceed(!saved->hasUnsavedChanges());
        });
    });
}

ProjectPtr previewSources(const EditorState& state, const SourcesChoice& choice) {
    if (!state.dialogAs<dialog::Sources>()) return nullptr;
    ProjectPtr chosen = choicesApplied(state, choice);
    ProjectPtr applied = applySourceHands(chosen, choice.hands);
    // An import is not arranged yet: unchanged hands still need the arranger.
    if (applied == chosen) applied = arrange(chosen);
    // Labels and bracketed basses come from the file's own left hand, never
    // from an accompaniment's alternating basses.
    if (state.dialogAs<dialog::Sources>()->importing) applied = deriveChordLabels(applied);
    // A true `accompany` is only a wish: offersAccompaniment still decides whether this project
    // gets a written left hand.
    if (choice.accompany && offersAccompaniment(*applied)) applied = accompany(applied, AccompanyOptions{}).project;
    return applied;
}

void confirmSources(EditorState& state, const SourcesChoice& choice) {
    if (!state.dialogAs<dialog::Sources>()) return;
    // Copied, not referenced, because its fields are still needed after closeDialog.
    const dialog::Sources pending = *state.dialogAs<dialog::Sources>();
    state.showWorking();
    // Has to run before closeDialog, since without the sources dialog previewSources returns null.
    ProjectPtr arranged = previewSources(state, choice);
    state.closeDialog();
    if (pending.importing) {
        state.setLeftSystem(choice.leftSystem);
        state.openProject(arranged, pending.name, std::nullopt);
    } else {
        state.applyEdit(arranged);
    }
}

void cancelSources(EditorState& state) {
    if (state.dialogAs<dialog::Sources>()) state.closeDialog();
}

}  // namespace plivora
