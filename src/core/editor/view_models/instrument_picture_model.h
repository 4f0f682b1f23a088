#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/state/editor_state.h"
#include "instrument/instrument.h"
#include "playback/button_states.h"
#include "project/project.h"

namespace plivora {

// The picture of the whole accordion: where the cases, the bellows, the
// boards and every button or key lie, measured in pixels of the view. All of
// it is in button units (u), the distance between neighbouring buttons.

struct PictureRect {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

struct PicturePoint {
    double x = 0, y = 0;
    friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

inline constexpr double kKeyboardMargin = 0.7;
inline constexpr double kBellowsWidth = 6.5;
inline constexpr double kButtonRadius = 0.42;  // of a unit
inline constexpr std::array<double, 4> kPictureZooms{1, 1.5, 2, 3};

// One keyboard laid out on its board.
struct KeyboardPlace {
    Hand hand = Hand::R;
    bool piano = false;
    bool mirrorX = false;
    bool mirrorY = false;
    PictureRect board;
    double unit = 0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

struct InstrumentLayout {
    double unit = 0;  // pixels per button unit
    PictureRect trebleCase, bellows, bassCase;
    KeyboardPlace right, left;
    const KeyboardPlace& of(Hand hand) const { return hand == Hand::R ? right : left; }
};

// Keyboard size in units, margins included: {width, height}.
PicturePoint keyboardSize(const Keyboard& keyboard);
// The whole instrument in units: {W, H}.
PicturePoint instrumentSize(const Instrument& instrument);

// The instrument centred in `box`, as large as fits. The player's view is
// the front view turned by 180 degrees (labels stay upright).
InstrumentLayout layoutInstrument(const Instrument& instrument, InstrumentView view, const PictureRect& box);

PicturePoint buttonCentre(const KeyboardPlace& place, const Button& button);
bool isBlackKey(const Button& button, const ButtonSound* sound);
// A piano key's rectangle; black keys sit against the back edge.
PictureRect keyRect(const KeyboardPlace& place, const Button& button, bool black);
// The mode a hand's keyboard shows: the right hand always its first, the left
// hand the one given.
std::string pictureMode(const Keyboard& keyboard, Hand hand, const std::string& leftMode);
// The middle of a button, or of a piano key.
PicturePoint pressPoint(const Instrument& instrument, const InstrumentLayout& layout, Hand hand, const Button& button,
                        const std::string& leftMode);

// The content box of a zoomed picture: `box` times `zoom`, panned so that
// `focus` (a point of the content box placed at the origin; none: its
// centre) is in the middle of the box without uncovering it.
PictureRect contentBoxFor(const PictureRect& box, double zoom, std::optional<PicturePoint> focus);

// The mean centre of every button with a state (content box at the origin).
std::optional<PicturePoint> statesFocus(const Instrument& instrument, const InstrumentLayout& layout,
                                        const HandButtonStates& states, const std::string& leftMode);

struct PictureHit {
    Hand hand = Hand::R;
    std::string buttonId;
    friend bool operator==(const PictureHit&, const PictureHit&) = default;
};
std::optional<PictureHit> hitPicture(const Instrument& instrument, const InstrumentLayout& layout,
                                     const std::string& leftMode, double x, double y);

// The states of the buttons that the selected notes press: active, with the
// finger (a left-hand role's customary finger hidden). Later notes win.
HandButtonStates selectionButtonStates(const Project& project, const std::set<int>& selection);
// The left-hand mode the picture shows when stopped: the one in force at the
// first selected note, or at `positionTick` with nothing selected.
std::string shownLeftMode(const Project& project, const std::set<int>& selection, Tick positionTick);

// A click on a button: assigns it to the selected notes, or says why not.
void assignClickedButton(EditorState& state, const PictureHit& hit);

}  // namespace plivora
