/*
 * Tests the two halves of keyboard handling: shortcutFor turns a key press, the kind of focused
 * control and the editor state into an optional command with an amount, and runShortcut carries
 * such a command out on the state. The first test is a table that reads states without changing
 * them; the second runs commands in sequence and watches the undo history.
 */
#include <gtest/gtest.h>

#include "arrange/arranger.h"
#include "core/arrange/generated_projects.h"
#include "editor/view_models/shortcut_model.h"
#include "support/english_translator.h"

namespace plivora {
namespace {

using K = ShortcutKey;
using C = ShortcutCommand;

TEST(Shortcuts, WhatEachKeyDoes) {
    Translator t = testing::englishTranslator();
    EditorState state(t);
    state.openProject(arrange(std::make_shared<const Project>(testing::oneTrackSong(kButtonAccordionB, 3, 2))), "Song",
                      std::nullopt);
    EditorState none(t);
    // Selection belongs to the state, not the project: unselected, below, opens the same project
    // and still has nothing for a digit key to act on.
    state.select({1}, SelectMode::Replace);
    EditorState unselected(t);
    unselected.openProject(state.project(), "Song", std::nullopt);

    struct Case {
        const char* name;
        // Braces fill the key, its digit, then the Cmd, Shift and Alt flags, so {K::Down, 0,
        // false, true} is Shift+Down.
        KeyPress key;
        FocusKind focus;
        const EditorState* in;
        std::optional<Shortcut> expected;
    };
    auto is = [](C c, int amount = 0) { return std::optional<Shortcut>(Shortcut{c, amount}); };
    const std::optional<Shortcut> nothing;
    // Rows expecting nothing cover the refusals: a focused control that keeps the key, a missing
    // selection or project, a digit with no finger, a wrong modifier. Amounts are signed: Up gives
    // 1, Shift+Down -12.
    const Case cases[] = {
        {"Cmd+Z", {K::Z, 0, true}, FocusKind::Other, &state, is(C::Undo)},
        {"Cmd+Shift+Z", {K::Z, 0, true, true}, FocusKind::Other, &state, is(C::Redo)},
        {"Cmd+Y", {K::Y, 0, true}, FocusKind::Other, &state, is(C::Redo)},
        {"Z alone", {K::Z}, FocusKind::Other, &state, nothing},
        {"Cmd+Z in a text field", {K::Z, 0, true}, FocusKind::TextField, &state, nothing},
        {"Escape", {K::Escape}, FocusKind::Other, &state, is(C::ClearSelection)},
        {"3", {K::Digit, 3}, FocusKind::Other, &state, is(C::SetFinger, 3)},
        {"Cmd+3 is the system's", {K::Digit, 3, true}, FocusKind::Other, &state, nothing},
        {"3 with nothing selected", {K::Digit, 3}, FocusKind::Other, &unselected, nothing},
        {"6", {K::Digit, 6}, FocusKind::Other, &state, nothing},
        {"3 on a check box", {K::Digit, 3}, FocusKind::CheckBox, &state, nothing},
        {"Delete", {K::Delete}, FocusKind::Other, &state, is(C::DeleteNotes)},
        {"Up", {K::Up}, FocusKind::Other, &state, is(C::MovePitch, 1)},
        {"Shift+Down", {K::Down, 0, false, true}, FocusKind::Other, &state, is(C::MovePitch, -12)},
        {"Right", {K::Right}, FocusKind::Other, &state, is(C::MoveTime, 240)},
        {"Alt+Left", {K::Left, 0, false, false, true}, FocusKind::Other, &state, is(C::ChangeLength, -240)},
        {"Left in a list", {K::Left}, FocusKind::List, &state, nothing},
        {"Space", {K::Space}, FocusKind::Other, &state, is(C::TogglePlay)},
        {"Space without a project", {K::Space}, FocusKind::Other, &none, nothing},
        {"Space while typing", {K::Space}, FocusKind::TextField, &state, nothing},
    };
    for (const Case& c : cases) {
        std::optional<Shortcut> got = shortcutFor(c.key, c.focus, *c.in);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        // Presence is compared first, so a mismatch is reported without dereferencing an empty
        // optional.
        if (got && c.expected) {
            EXPECT_EQ(got->command, c.expected->command) << c.name;
            EXPECT_EQ(got->amount, c.expected->amount) << c.name;
        }
    }
}

TEST(Shortcuts, EditingCommandsAreOneStepEach) {
    Translator t = testing::englishTranslator();
    EditorState state(t);
    state.openProject(arrange(std::make_shared<const Project>(testing::oneTrackSong(kButtonAccordionB, 3, 2))), "Song",
                      std::nullopt);
    // Kept as an id, not an index, because the note is looked up again in the project that follows
    // each edit.
    int id = state.project()->notes[0].id;
    state.select({id}, SelectMode::Replace);
    runShortcut(state, {C::SetFinger, 3});
    EXPECT_EQ(state.project()->notes[*indexOfNote(*state.project(), id)].assignment->finger, 3);
    EXPECT_EQ(state.history().past().size(), 1u);
    runShortcut(state, {C::Undo});
    EXPECT_FALSE(state.history().canUndo());
    runShortcut(state, {C::Redo});
    // Acts on the note selected at the start, so the selection has to survive undo and redo. The
    // past then holds the redone finger step and the deletion.
    runShortcut(state, {C::DeleteNotes});
    EXPECT_FALSE(indexOfNote(*state.project(), id));
    EXPECT_TRUE(state.selection().empty());
    EXPECT_EQ(state.history().past().size(), 2u);
}

}  // namespace
}  // namespace plivora
