/*
 * Computes where the cases, bellows, boards and buttons of an accordion lie inside a box, and maps
 * a point back to a button. layoutInstrument fits the instrument to the box and records a
 * KeyboardPlace per hand; button centres, key rectangles and hit tests all start from that record,
 * so they agree about mirroring and scale. For a zoomed picture, statesFocus finds the point to
 * look at and contentBoxFor pans the enlarged box towards it. The selection functions derive
 * button states and the left-hand mode from the project, and a hit can be turned into an edit of
 * the selected notes.
 */
#include "editor/view_models/instrument_picture_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/error.h"
#include "edit/note_edits.h"

namespace plivora {

namespace {

// The range of the button centres, in units. The buttons reach half a unit further on each side,
// which is why sizes add 1.
struct Extent {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

Extent extentOf(const Keyboard& keyboard) {
    const auto& buttons = keyboard.buttons();
    if (buttons.empty()) return {};
    // Starts from the first button and not from zero, since zero would stretch the range of a
    // keyboard whose coordinates run from 2 to 5.
    Extent e{buttons[0].x, buttons[0].x, buttons[0].y, buttons[0].y};
    for (const Button& b : buttons) {
        e.minX = std::min(e.minX, b.x);
        e.maxX = std::max(e.maxX, b.x);
        e.minY = std::min(e.minY, b.y);
        e.maxY = std::max(e.maxY, b.y);
    }
    return e;
}

constexpr double kPianoKeyLength = 5;

// A rectangle of the front layout turned by 180 degrees about the centre of
// the box, for the player's view.
PictureRect turned(const PictureRect& r, const PictureRect& box) {
    // The old right edge becomes the new left edge: in a box from 0 to 100, a rectangle from 10 to
    // 30 moves to 70 to 90. Width and height stay the same.
    return {2 * box.x + box.w - r.right(), 2 * box.y + box.h - r.bottom(), r.w, r.h};
}

// The mirror flags are only stored here; buttonCentre and keyRect apply them.
KeyboardPlace placeKeyboard(const Keyboard& keyboard, Hand hand, const PictureRect& board, double unit, bool mirrorX,
                            bool mirrorY) {
    Extent e = extentOf(keyboard);
    return {hand,  keyboard.kind() == KeyboardKind::Piano, mirrorX, mirrorY, board, unit, e.minX, e.maxX, e.minY,
            e.maxY};
}

}  // namespace

// A piano keyboard takes its width from the key length and ignores the x range. Otherwise centres
// from 0 to 4 give 4 + 1 + 1.4 = 6.4 units, margins included.
PicturePoint keyboardSize(const Keyboard& keyboard) {
    Extent e = extentOf(keyboard);
    double width = keyboard.kind() == KeyboardKind::Piano ? kPianoKeyLength : e.maxX - e.minX + 1;
    return {width + 2 * kKeyboardMargin, e.maxY - e.minY + 1 + 2 * kKeyboardMargin};
}

PicturePoint instrumentSize(const Instrument& instrument) {
    PicturePoint r = keyboardSize(instrument.rightHand);
    PicturePoint l = keyboardSize(instrument.leftHand);
    // Each case is its board plus half a unit on either side, and the bellows lie between the
    // cases. The sum has to match the widths that layoutInstrument gives the three parts: boards
    // of 6.4 and 8 units give 7.4 + 6.5 + 9 = 22.9. The height leaves 0.6 above and below the
    // taller board.
    return {0.5 + r.x + 0.5 + kBellowsWidth + 0.5 + l.x + 0.5, std::max(r.y, l.y) + 1.2};
}

InstrumentLayout layoutInstrument(const Instrument& instrument, InstrumentView view, const PictureRect& box) {
    PicturePoint size = instrumentSize(instrument);
    PicturePoint r = keyboardSize(instrument.rightHand);
    PicturePoint l = keyboardSize(instrument.leftHand);
    InstrumentLayout layout;
    // The smaller ratio makes both width and height fit; the space left over is split evenly by x0
    // and y0.
    double u = std::min(box.w / size.x, box.h / size.y);
    // The negated comparison also catches NaN. A box without a usable size then gives a layout of
    // zero size instead of negative or endless lengths.
    if (!(u > 0) || !std::isfinite(u)) u = 0;
    layout.unit = u;
    double x0 = box.x + (box.w - size.x * u) / 2;
    double y0 = box.y + (box.h - size.y * u) / 2;
    double h = size.y * u;
    layout.trebleCase = {x0, y0, (r.x + 1) * u, h};
    layout.bellows = {layout.trebleCase.right(), y0 + 0.35 * u, kBellowsWidth * u, h - 0.7 * u};
    layout.bassCase = {layout.bellows.right(), y0, (l.x + 1) * u, h};
    PictureRect rightBoard{layout.trebleCase.x + 0.5 * u, y0 + (h - r.y * u) / 2, r.x * u, r.y * u};
    PictureRect leftBoard{layout.bassCase.x + 0.5 * u, y0 + (h - l.y * u) / 2, l.x * u, l.y * u};
    bool player = view == InstrumentView::Player;
    // Everything is first placed as in the front view. Turning the five rectangles about the same
    // box keeps their positions relative to each other.
    if (player) {
        for (PictureRect* rect : {&layout.trebleCase, &layout.bellows, &layout.bassCase, &rightBoard, &leftBoard})
            *rect = turned(*rect, box);
    }
    // A half turn flips both axes, so each flag is the opposite in the player's view: the right
    // hand goes from mirrored in x to mirrored in y, the left hand from no mirroring to both.
    layout.right = placeKeyboard(instrument.rightHand, Hand::R, rightBoard, u, !player, player);
    layout.left = placeKeyboard(instrument.leftHand, Hand::L, leftBoard, u, player, player);
    return layout;
}

// A mirrored axis counts from the far end of the range. With x from 0 to 4, a button at 1 lies 1
// unit in, or 3 when mirrored; at 10 pixels per unit and a board starting at 0, that is 7 + 15 =
// 22 or 7 + 35 = 42.
PicturePoint buttonCentre(const KeyboardPlace& place, const Button& button) {
    double f = place.mirrorX ? place.maxX - button.x : button.x - place.minX;
    double m = place.mirrorY ? place.maxY - button.y : button.y - place.minY;
    double left = place.board.x + kKeyboardMargin * place.unit;
    double top = place.board.y + kKeyboardMargin * place.unit;
    return {left + (f + 0.5) * place.unit, top + (m + 0.5) * place.unit};
}

// The shape decides where it can. Only a round button is judged by its sound: the first pitch of
// an exact match, otherwise the root. Without either it counts as white.
bool isBlackKey(const Button& button, const ButtonSound* sound) {
    if (button.shape == Shape::Black) return true;
    if (button.shape != Shape::Round || !sound) return false;
    int pc = -1;
    if (sound->match == Match::Exact && !sound->pitches.empty())
        pc = sound->pitches.front();
    else if (sound->root)
        pc = *sound->root;
    if (pc < 0) return false;
    // The remainder is the place within the octave counted from C, so 61 gives 1, a C sharp, and
    // is black.
    switch (pc % 12) {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return true;
        default:
            return false;
    }
}

// Only the y of the button's centre is used, since keys span the board's width. At 10 pixels per
// unit a white key is 50 by 10 and a black one 31 by 6.2, starting 19 pixels further right when
// mirrored.
PictureRect keyRect(const KeyboardPlace& place, const Button& button, bool black) {
    double u = place.unit;
    double cy = buttonCentre(place, button).y;
    double left = place.board.x + kKeyboardMargin * u;
    double length = kPianoKeyLength * u;
    if (!black) return {left, cy - u / 2, length, u};
    double blackLength = 0.62 * length;
    double height = 0.62 * u;
    // Mirrored across, the back edge is on the right.
    double x = place.mirrorX ? left + length - blackLength : left;
    return {x, cy - height / 2, blackLength, height};
}

std::string pictureMode(const Keyboard& keyboard, Hand hand, const std::string& leftMode) {
    if (hand == Hand::L) return leftMode;
    return keyboard.modes().empty() ? std::string() : keyboard.modes().front().id;
}

// On a piano the colour matters, because the middle of the shorter black key lies nearer the back
// edge than that of a white one.
PicturePoint pressPoint(const Instrument& instrument, const InstrumentLayout& layout, Hand hand, const Button& button,
                        const std::string& leftMode) {
    const KeyboardPlace& place = layout.of(hand);
    if (!place.piano) return buttonCentre(place, button);
    const Keyboard& keyboard = instrument.hand(hand);
    bool black = isBlackKey(button, soundOf(keyboard, pictureMode(keyboard, hand, leftMode), button.id));
    PictureRect k = keyRect(place, button, black);
    return {k.x + k.w / 2, k.y + k.h / 2};
}

PictureRect contentBoxFor(const PictureRect& box, double zoom, std::optional<PicturePoint> focus) {
    PictureRect content{0, 0, box.w * zoom, box.h * zoom};
    PicturePoint f = focus.value_or(PicturePoint{content.w / 2, content.h / 2});
    // The offset stays between box.w - content.w and 0, so no gap opens at either side. With a box
    // of 100 and zoom 2, a focus at 150 gives -100, while a focus at 20 would give 30 and is held
    // at 0.
    content.x = box.x + std::min(0.0, std::max(-(content.w - box.w), box.w / 2 - f.x));
    content.y = box.y + std::min(0.0, std::max(-(content.h - box.h), box.h / 2 - f.y));
    return content;
}

// Each button with a state counts once, whichever hand it belongs to. Ids that the keyboard does
// not have are passed over, and with none left there is no focus.
std::optional<PicturePoint> statesFocus(const Instrument& instrument, const InstrumentLayout& layout,
                                        const HandButtonStates& states, const std::string& leftMode) {
    double sx = 0, sy = 0;
    int count = 0;
    for (Hand hand : {Hand::R, Hand::L}) {
        const auto& map = hand == Hand::R ? states.right : states.left;
        const Keyboard& keyboard = instrument.hand(hand);
        for (const auto& [id, state] : map) {
            const Button* button = keyboard.button(id);
            if (!button) continue;
            PicturePoint c = pressPoint(instrument, layout, hand, *button, leftMode);
            sx += c.x;
            sy += c.y;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return PicturePoint{sx / count, sy / count};
}

std::optional<PictureHit> hitPicture(const Instrument& instrument, const InstrumentLayout& layout,
                                     const std::string& leftMode, double x, double y) {
    for (Hand hand : {Hand::R, Hand::L}) {
        const Keyboard& keyboard = instrument.hand(hand);
        const KeyboardPlace& place = layout.of(hand);
        const std::string modeId = pictureMode(keyboard, hand, leftMode);
        if (place.piano) {
            // Black keys are tried first because they lie over parts of the white ones.
            for (bool black : {true, false})
                for (const Button& b : keyboard.buttons()) {
                    if (isBlackKey(b, soundOf(keyboard, modeId, b.id)) != black) continue;
                    if (keyRect(place, b, black).contains(x, y)) return PictureHit{hand, b.id};
                }
            continue;
        }
        const Button* best = nullptr;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const Button& b : keyboard.buttons()) {
            PicturePoint c = buttonCentre(place, b);
            double d = std::hypot(c.x - x, c.y - y);
            if (d < bestDistance) {
                bestDistance = d;
                best = &b;
            }
        }
        // The limit is strict, so a point halfway between two buttons one unit apart hits neither,
        // and a layout of zero size hits no round button.
        if (best && bestDistance < 0.5 * place.unit) return PictureHit{hand, best->id};
    }
    return std::nullopt;
}

HandButtonStates selectionButtonStates(const Project& project, const std::set<int>& selection) {
    std::vector<const Note*> notes;
    for (const Note& n : project.notes)
        if (selection.count(n.id) && n.hand && n.assignment) notes.push_back(&n);
    // States are written by button id, so the order decides which note wins: a button pressed at
    // tick 0 with finger 2 and at tick 480 with finger 3 shows 3. At equal ticks the higher pitch
    // comes later.
    std::stable_sort(notes.begin(), notes.end(), [](const Note* a, const Note* b) {
        return a->tick != b->tick ? a->tick < b->tick : a->pitch < b->pitch;
    });
    HandButtonStates states;
    for (const Note* n : notes) {
        ButtonState s;
        s.active = true;
        s.finger = n->assignment->finger;
        if (*n->hand == Hand::L && project.instrument) {
            // The sound is looked up in the mode in force at the note's own tick, since the same
            // button can have another role elsewhere in the piece.
            const ButtonSound* sound =
                soundOf(project.instrument->leftHand, leftModeAt(project, n->tick), n->assignment->button);
            if (sound && !showsFinger(*sound, s.finger)) s.fingerHidden = true;
        }
        states.of(*n->hand)[n->assignment->button] = s;
    }
    return states;
}

// Notes are searched for the smallest tick and need not be in time order. A selection whose ids
// match no note falls back to the position.
std::string shownLeftMode(const Project& project, const std::set<int>& selection, Tick positionTick) {
    if (!selection.empty()) {
        std::optional<Tick> first;
        for (const Note& n : project.notes)
            if (selection.count(n.id) && (!first || n.tick < *first)) first = n.tick;
        if (first) return leftModeAt(project, *first);
    }
    return leftModeAt(project, positionTick);
}

void assignClickedButton(EditorState& state, const PictureHit& hit) {
    if (state.selection().empty()) {
        state.report(MessageKind::Info, "selectFirst");
        return;
    }
    std::vector<int> ids(state.selection().begin(), state.selection().end());
    try {
        state.applyEdit(assignButton(state.project(), ids, hit.hand, hit.buttonId));
    } catch (const Error& e) {
        // Only the wrong-pitch error is turned into a message; any other goes on to the caller.
        if (e.code() != "wrong-pitch") throw;
        state.report(MessageKind::Error, "error.wrongPitch");
    }
}

}  // namespace plivora
