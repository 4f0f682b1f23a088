/*
 * Turns toolbar choices into edits of the present project and works out what the toolbar shows.
 * The editing commands hand the result of an editing function to applyEdit, with showWorking
 * called first where music is arranged anew. Without a project, the instrument and left-hand
 * choices still change the editor's own settings, while the other commands do nothing.
 */
#include "editor/workflows/toolbar_commands.h"

#include <algorithm>

#include "edit/editing.h"

namespace plivora {

void rearrangeCommand(EditorState& state) {
    if (!state.project()) return;
    state.showWorking();
    state.applyEdit(rearrange(state.project()));
}

bool canOpenStaves(const EditorState& state) { return state.project() && !state.project()->sources.empty(); }

void openStavesDialog(EditorState& state) {
    if (canOpenStaves(state)) state.openDialog(dialog::Sources{state.project(), false, state.fileName()});
}

void chooseInstrument(EditorState& state, const std::string& instrumentId) {
    auto chosen = state.instruments().find(instrumentId);
    // An unknown id is turned away before the editor's own choice changes.
    if (chosen == state.instruments().end()) return;
    state.setInstrument(instrumentId);
    // Choosing the instrument the project already has leaves its arrangement alone.
    if (state.project() && state.project()->instrument->id != instrumentId) {
        // The piece is arranged anew for the instrument.
        state.showWorking();
        state.applyEdit(switchInstrument(state.project(), chosen->second));
    }
}

void togglePlayerVariantCommand(EditorState& state, const std::string& instrumentId) {
    if (state.project()) state.applyEdit(togglePlayerVariant(state.project(), instrumentId));
}

int playerVariantCount(const EditorState& state) {
    if (!state.project() || !state.project()->variants) return 0;
    const std::string& own = state.project()->instrument->id;
    const auto& ids = *state.project()->variants;
    // The list may hold the project's own instrument as well, so that one is not counted: own A
    // with variants A, B, C gives 2.
    return static_cast<int>(std::count_if(ids.begin(), ids.end(), [&](const std::string& id) { return id != own; }));
}

LeftSystem shownLeftSystem(const EditorState& state) {
    // A project without a setting shows Auto; the preference counts only while no project is open.
    return state.project() ? state.project()->leftSystem.value_or(LeftSystem::Auto) : state.prefs().leftSystem;
}

std::vector<LeftSystem> offeredLeftSystems(const EditorState& state) {
    std::vector<LeftSystem> offered{LeftSystem::Auto, LeftSystem::Ready, LeftSystem::Free};
    if (shownLeftSystem(state) == LeftSystem::Manual) offered.push_back(LeftSystem::Manual);
    return offered;
}

bool leftSystemEnabled(const EditorState& state) {
    InstrumentPtr instrument;
    if (state.project()) {
        // The project's instrument decides, and the toolbar's choice is looked up only without a
        // project.
        instrument = state.project()->instrument;
    } else if (auto it = state.instruments().find(state.instrumentId()); it != state.instruments().end()) {
        instrument = it->second;
    }
    return instrument && instrument->leftHand.modes().size() >= 2;
}

void chooseLeftSystem(EditorState& state, LeftSystem system) {
    if (system == LeftSystem::Manual) system = LeftSystem::Auto;  // shown, never chosen
    // Set before the project is checked, so the choice also holds with nothing open.
    state.setLeftSystem(system);
    if (!state.project()) return;
    state.showWorking();  // the left hand is arranged anew
    state.applyEdit(setLeftSystem(state.project(), system));
}

void chooseChordNotes(EditorState& state, std::optional<ChordNotes> chordNotes) {
    if (state.project()) state.applyEdit(setChordNotes(state.project(), chordNotes));
}

}  // namespace plivora
