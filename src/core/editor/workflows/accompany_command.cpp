/*
 * Writes an accompaniment from the project's chord labels, either as a preview or as an edit. Both
 * ways build their options with accompanyOptions and call accompany on the current project, so the
 * same choice on an unchanged project has the same input. Only accompanyCommand applies the
 * result.
 */
#include "editor/workflows/accompany_command.h"

#include <algorithm>

#include "editor/view_models/dialog_model.h"
#include "project/bars.h"

namespace plivora {

namespace {

std::string count(int n) { return std::to_string(n); }

}  // namespace

// Looks for a real note behind the selected ids, because a selection can be non-empty without
// matching one.
bool canAccompanySelection(const EditorState& state) {
    if (!state.project() || state.selection().empty()) return false;
    const auto& notes = state.project()->notes;
    return std::any_of(notes.begin(), notes.end(), [&](const Note& n) { return state.selection().count(n.id) > 0; });
}

AccompanyOptions accompanyOptions(const EditorState& state, const AccompanyChoice& choice) {
    AccompanyOptions options;
    options.style = choice.style;
    options.alternate = choice.alternate;
    options.legato = choice.legato;
    // In this case from and to keep their defaults, also when selected bars were asked for but no
    // selected note exists.
    if (choice.range != AccompanyRange::SelectedBars || !canAccompanySelection(state)) return options;
    const Project& p = *state.project();
    Tick first = 0, last = 0;
    // Marks whether a note has been seen. Tick 0 is a valid start, so it cannot serve as the sign
    // for "none yet", and taking the minimum with it would pin the range to the beginning.
    bool any = false;
    for (const Note& n : p.notes) {
        if (!state.selection().count(n.id)) continue;
        first = any ? std::min(first, n.tick) : n.tick;
        last = any ? std::max(last, n.tick) : n.tick;
        any = true;
    }
    const auto& metres = p.timeSignatures.get();
    options.from = barStartTick(barBeatOf(first, p.ppq, metres).bar, p.ppq, metres);
    // The range ends where the bar after the last selected start begins. Notes starting in bars 3
    // and 5 give the start of bar 3 to the start of bar 6; a note held into bar 6 does not extend
    // it.
    options.to = barStartTick(barBeatOf(last, p.ppq, metres).bar + 1, p.ppq, metres);
    return options;
}

AccompanyPreview previewAccompaniment(const EditorState& state, const AccompanyChoice& choice) {
    AccompanyPreview preview;
    if (!state.project()) return preview;
    preview.result = accompany(state.project(), accompanyOptions(state, choice));
    const Translator& t = state.translator();
    preview.notesText = preview.result.noSymbols ? t.text("accompany.noSymbols")
                                                 : t.text("accompany.writes", {{"count", count(preview.result.notes)}});
    // Checks the project as it would be with the accompaniment, not the current one.
    PreviewSummary summary = issueSummary(state, *preview.result.project, "accompany.summary");
    preview.summaryText = std::move(summary.text);
    preview.hasErrors = summary.hasErrors;
    return preview;
}

void openAccompanyDialog(EditorState& state) {
    if (!state.project()) return;
    if (state.project()->labels.empty()) {
        state.report(MessageKind::Info, "accompany.noSymbols");
        return;
    }
    state.openDialog(dialog::Accompany{});
}

void accompanyCommand(EditorState& state, const AccompanyChoice& choice) {
    // Comes before the early returns, so the dialog also closes when nothing can be written.
    // Another kind of dialog is left open.
    if (state.dialogAs<dialog::Accompany>()) state.closeDialog();
    if (!state.project()) return;
    Accompaniment done = accompany(state.project(), accompanyOptions(state, choice));
    if (done.noSymbols) {
        state.report(MessageKind::Info, "accompany.noSymbols");
        return;
    }
    state.applyEdit(done.project);
    state.report(MessageKind::Info, "accompany.done", {{"count", count(done.notes)}});
}

}  // namespace plivora
