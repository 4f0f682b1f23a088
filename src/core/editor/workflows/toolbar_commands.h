#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/state/editor_state.h"

namespace plivora {

// The toolbar's editing and settings commands, and when its controls are on.

// "Re-arrange": the present project arranged anew.
void rearrangeCommand(EditorState& state);
// "Staves…": the dialog opens for the present project (nothing to import).
void openStavesDialog(EditorState& state);
bool canOpenStaves(const EditorState& state);

// The instrument list: the editor's instrument, and the project moved to it.
void chooseInstrument(EditorState& state, const std::string& instrumentId);
// The variants menu: the instrument added to or taken from the player's list.
void togglePlayerVariantCommand(EditorState& state, const std::string& instrumentId);
// How many instruments besides its own the player may switch the piece to.
int playerVariantCount(const EditorState& state);

// The left-hand list: its value, the values it offers ("manual" only while
// the project is set bar by bar, and never to choose), and whether it can be
// used at all (the left hand has two modes or more).
LeftSystem shownLeftSystem(const EditorState& state);
std::vector<LeftSystem> offeredLeftSystems(const EditorState& state);
bool leftSystemEnabled(const EditorState& state);
void chooseLeftSystem(EditorState& state, LeftSystem system);

// "Chords on the staff": none writes them as the file does.
void chooseChordNotes(EditorState& state, std::optional<ChordNotes> chordNotes);

}  // namespace plivora
