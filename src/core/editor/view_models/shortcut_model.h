#pragma once

#include <optional>

#include "editor/state/editor_state.h"

namespace plivora {

// The keys the window answers, whatever widget shows them.
enum class ShortcutKey { Z, Y, Escape, Digit, Delete, Up, Down, Left, Right, Space, Other };

// Where the keyboard focus is: keys typed into text fields, check boxes and
// lists belong to them.
enum class FocusKind { Other, TextField, CheckBox, List };

struct KeyPress {
    ShortcutKey key = ShortcutKey::Other;
    int digit = 0;         // ShortcutKey::Digit: 0-9
    bool command = false;  // Command, or Control
    bool shift = false;
    bool alt = false;
};

enum class ShortcutCommand {
    Undo,
    Redo,
    ClearSelection,
    SetFinger,
    DeleteNotes,
    MovePitch,
    MoveTime,
    ChangeLength,
    TogglePlay,
};

struct Shortcut {
    ShortcutCommand command;
    int amount = 0;  // the finger, the semitones, or the ticks
};

// What a key does in the present state, or nothing (the key then keeps its
// default action). The grid steps left and right; Shift moves by octaves.
std::optional<Shortcut> shortcutFor(const KeyPress& key, FocusKind focus, const EditorState& state);

// Runs a shortcut's editing command (all but TogglePlay, which is the
// transport's) through the editor's operations.
void runShortcut(EditorState& state, const Shortcut& shortcut);

}  // namespace plivora
