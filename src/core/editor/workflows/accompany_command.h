#pragma once

#include <string>

#include "edit/accompany.h"
#include "editor/state/editor_state.h"

namespace plivora {

// The "Accompany…" dialog: its choices, what they would write, and applying them.

enum class AccompanyRange { Piece, SelectedBars };

struct AccompanyChoice {
    AccompanyStyle style = AccompanyStyle::Auto;
    AccompanyRange range = AccompanyRange::Piece;
    bool alternate = true;
    bool legato = false;
};

// "Selected bars" needs a selection: the bars from the first selected note's
// to the last one's, whole.
bool canAccompanySelection(const EditorState& state);
// The operation's options for a choice; the selected bars fall back to the
// whole piece when nothing is selected.
AccompanyOptions accompanyOptions(const EditorState& state, const AccompanyChoice& choice);

// What the dialog shows for a choice before it is applied.
struct AccompanyPreview {
    Accompaniment result;
    std::string notesText;    // "Writes 48 left-hand notes." or "No chord symbols to accompany."
    std::string summaryText;  // "After arranging: E errors, W warnings"
    bool hasErrors = false;
};
AccompanyPreview previewAccompaniment(const EditorState& state, const AccompanyChoice& choice);

// "Accompany…": the dialog opens; a piece without any chord symbol only says so.
void openAccompanyDialog(EditorState& state);

// Applies the choice as one edit and closes the dialog. Without chord
// symbols in the range nothing changes and the message line says so.
void accompanyCommand(EditorState& state, const AccompanyChoice& choice);

}  // namespace plivora
