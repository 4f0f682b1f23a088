/*
 * Splits keyboard handling into a decision and its execution. shortcutFor reads the state without
 * changing it and packs the result into a command and an amount; runShortcut applies that to the
 * project or selection. The meaning of the amount depends on the command, so the two switches must
 * agree on it. The conditions on focus and selection are tested only in the first step.
 */
#include "editor/view_models/shortcut_model.h"

#include <vector>

#include "edit/note_edits.h"

namespace plivora {

std::optional<Shortcut> shortcutFor(const KeyPress& key, FocusKind focus, const EditorState& state) {
    if (focus != FocusKind::Other) return std::nullopt;
    // Selected ids count only while a project is open, since the editing commands need both.
    const bool selected = !state.selection().empty() && state.project();
    switch (key.key) {
        case ShortcutKey::Z:
            if (!key.command) return std::nullopt;
            return Shortcut{key.shift ? ShortcutCommand::Redo : ShortcutCommand::Undo};
        case ShortcutKey::Y:
            if (!key.command) return std::nullopt;
            return Shortcut{ShortcutCommand::Redo};
        case ShortcutKey::Escape:
            return Shortcut{ShortcutCommand::ClearSelection};
        case ShortcutKey::Digit:
            // Digits 0 and 6 to 9 have no finger, and a digit with Command is left to its default
            // action.
            if (key.command || !selected || key.digit < 1 || key.digit > 5) return std::nullopt;
            return Shortcut{ShortcutCommand::SetFinger, key.digit};
        case ShortcutKey::Delete:
            if (!selected) return std::nullopt;
            return Shortcut{ShortcutCommand::DeleteNotes};
        case ShortcutKey::Up:
        case ShortcutKey::Down: {
            if (!selected) return std::nullopt;
            int step = key.shift ? 12 : 1;
            // Shift and Down together give -12, an octave lower.
            return Shortcut{ShortcutCommand::MovePitch, key.key == ShortcutKey::Up ? step : -step};
        }
        case ShortcutKey::Left:
        case ShortcutKey::Right: {
            if (!selected) return std::nullopt;
            // The step is one grid unit in ticks, negative to the left. With a grid of 240, Left
            // moves by -240, and with Alt it shortens by 240 instead.
            int step = key.key == ShortcutKey::Right ? state.grid() : -state.grid();
            return Shortcut{key.alt ? ShortcutCommand::ChangeLength : ShortcutCommand::MoveTime, step};
        }
        case ShortcutKey::Space:
            if (!state.project()) return std::nullopt;
            return Shortcut{ShortcutCommand::TogglePlay};
        case ShortcutKey::Other:
            break;
    }
    return std::nullopt;
}

void runShortcut(EditorState& state, const Shortcut& shortcut) {
    const ProjectPtr& project = state.project();
    // A copy, so the ids stay the same while the edit and the select call below change the state.
    const std::vector<int> ids(state.selection().begin(), state.selection().end());
    switch (shortcut.command) {
        case ShortcutCommand::Undo:
            state.undo();
            return;
        case ShortcutCommand::Redo:
            state.redo();
            return;
        case ShortcutCommand::ClearSelection:
            state.select({}, SelectMode::Replace);
            return;
        case ShortcutCommand::SetFinger:
            state.applyEdit(setFinger(project, ids, shortcut.amount));
            return;
        case ShortcutCommand::DeleteNotes:
            state.applyEdit(deleteNotes(project, ids));
            // Clears the selection so that ids of deleted notes do not stay in it.
            state.select({}, SelectMode::Replace);
            return;
        case ShortcutCommand::MovePitch:
            // The third argument is ticks and the fourth semitones, so this move leaves the time
            // alone and the next one the pitch.
            state.applyEdit(moveNotes(project, ids, 0, shortcut.amount));
            return;
        case ShortcutCommand::MoveTime:
            state.applyEdit(moveNotes(project, ids, shortcut.amount, 0));
            return;
        case ShortcutCommand::ChangeLength:
            state.applyEdit(changeLength(project, ids, shortcut.amount));
            return;
        // Nothing happens here; the caller has to start or stop playback itself.
        case ShortcutCommand::TogglePlay:
            break;
    }
}

}  // namespace plivora
