#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "editor/state/editor_state.h"

namespace plivora {

// What the side panel shows of the selected notes, and the "on" state of each
// of its buttons: a button is on when every selected note has what it sets.
struct SelectionSummary {
    std::vector<int> ids;  // the selected notes that exist, by tick, then pitch
    std::string pitches;   // names of the first 12, " …" beyond, " · " bar and beat
    Tick firstTick = 0;
    Tick rangeEnd = 0;  // the latest end
    bool allRight = false;
    bool allLeft = false;
    std::array<bool, 5> fingers{};
    bool allStaccato = false;
    bool allAccent = false;
    bool allGhost = false;
    bool push = false;  // a bellows mark at the first tick
    bool pull = false;
    Hand labelHand = Hand::R;
    std::string label;                 // the chord label at the first tick for that hand
    std::optional<std::string> level;  // the point dynamic mark at the first tick
    int locked = 0;
    int skipped = 0;
    // The ornament or grace group of the first selected note that has one.
    struct Ornament {
        std::string group;
        std::string text;  // "Trill + grace notes · 12 notes"
        bool folded = false;
        bool hasOrnament = false;
        int variant = 0;  // the current variant, in the menu's order
    };
    std::optional<Ornament> ornament;
};

SelectionSummary summarizeSelection(const EditorState& state);

// The register editor of `state.registerBar()`: its heading, the register in
// force before the bar (for the "No change" entry), the hand's registers and
// the one set exactly at the bar.
struct RegisterEditor {
    std::string heading;
    std::string keep;                                            // "No change (Bassoon)"
    std::vector<std::pair<std::string, std::string>> registers;  // id, name
    std::optional<std::string> chosen;
    Tick tick = 0;
};
std::optional<RegisterEditor> registerEditorOf(const EditorState& state);

// The panel's commands on the selection, each one edit.
void setSelectionHand(EditorState& state, Hand hand);
void setSelectionFinger(EditorState& state, int finger);
void toggleSelectionArticulation(EditorState& state, Articulation mark);
void toggleSelectionSlur(EditorState& state);
void respellSelection(EditorState& state);
void toggleSelectionBrackets(EditorState& state);
void setSelectionBellows(EditorState& state, std::optional<BellowsDirection> dir);
// The label over the first selected note (trimmed, at most 8 characters); none removes it.
void setSelectionLabel(EditorState& state, const std::optional<std::string>& text);
void setSelectionLevel(EditorState& state, const std::string& mark);
void setSelectionHairpin(EditorState& state, const std::string& mark);
void clearSelectionDynamics(EditorState& state);
void releaseSelection(EditorState& state);
void skipSelection(EditorState& state, bool skipped);
void selectOrnamentGroup(EditorState& state);
void foldSelectionOrnament(EditorState& state);
void changeSelectionOrnament(EditorState& state, int variant);
void setBarRegister(EditorState& state, const std::optional<std::string>& registerId);

// The label field holds at most this many characters.
inline constexpr std::size_t kMaxLabelLength = 8;

}  // namespace plivora
