/*
 * Checks the instrument picture from geometry to editing. The layout tests place the instrument in
 * a box, work out where buttons and keys fall, and feed those points back through the hit test for
 * both views. The zoom test follows the content box as it pans within its limits. The last tests
 * use an arranged piece opened in an editor state, to see which buttons a selection lights and how
 * a click changes the selected note or explains why it can't.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "arrange/arranger.h"
#include "core/arrange/generated_projects.h"
#include "editor/view_models/instrument_picture_model.h"
#include "support/english_translator.h"

namespace plivora {
namespace {

using testing::kQuarter;

// With its origin at zero, turning a point about the centre of this box is simply the width or
// height minus the coordinate.
const PictureRect kBox{0, 0, 800, 500};

// The extreme buttons of a keyboard: the one with the least x (then least
// y) and the one with the greatest.
std::pair<const Button*, const Button*> corners(const Keyboard& k) {
    // The results point into the keyboard's own buttons, so it must have at least one button and
    // outlive them.
    const Button* lo = &k.buttons().front();
    const Button* hi = lo;
    for (const Button& b : k.buttons()) {
        // Tied pairs compare x first and use y only when x is equal: (1, 5) comes before (2, 0).
        if (std::tie(b.x, b.y) < std::tie(lo->x, lo->y)) lo = &b;
        if (std::tie(b.x, b.y) > std::tie(hi->x, hi->y)) hi = &b;
    }
    return {lo, hi};
}

TEST(InstrumentPicture, LayoutFitsTheBoxAndThePlayersViewIsTheFrontTurned) {
    InstrumentPtr b = builtInInstrument(kButtonAccordionB);
    PicturePoint size = instrumentSize(*b);
    InstrumentLayout front = layoutInstrument(*b, InstrumentView::Front, kBox);
    // The unit is the scale from instrument measures to the picture. The smaller ratio wins so
    // that both sides fit: a size of 40 by 20 would allow 20 across and 25 down, giving 20.
    EXPECT_DOUBLE_EQ(front.unit, std::min(kBox.w / size.x, kBox.h / size.y));
    // In the front view the treble case is leftmost, so its x plus half the drawn width is the
    // middle of the instrument.
    EXPECT_NEAR(front.trebleCase.x + size.x * front.unit / 2, kBox.w / 2, 1e-9) << "centred across";
    EXPECT_LT(front.trebleCase.x, front.bellows.x);
    EXPECT_LT(front.bellows.x, front.bassCase.x);
    EXPECT_NEAR(front.bellows.w, kBellowsWidth * front.unit, 1e-9);

    InstrumentLayout player = layoutInstrument(*b, InstrumentView::Player, kBox);
    EXPECT_GT(player.trebleCase.x, player.bassCase.x) << "the treble case is on the right for the player";
    // Every button of the player's view is its front position turned about the
    // centre of the box.
    for (Hand hand : {Hand::R, Hand::L})
        for (const Button& button : b->hand(hand).buttons()) {
            // A half turn changes both coordinates: (100, 50) in front becomes (700, 450) for the
            // player.
            PicturePoint f = buttonCentre(front.of(hand), button);
            PicturePoint p = buttonCentre(player.of(hand), button);
            ASSERT_NEAR(p.x, kBox.w - f.x, 1e-6) << button.id;
            ASSERT_NEAR(p.y, kBox.h - f.y, 1e-6) << button.id;
        }
    // Front: the right hand is mirrored across, the left hand is not.
    auto [rlo, rhi] = corners(b->rightHand);
    // The button with the least x on the keyboard is drawn farther right, which shows the
    // mirroring.
    EXPECT_GT(buttonCentre(front.right, *rlo).x, buttonCentre(front.right, *rhi).x);
    auto [llo, lhi] = corners(b->leftHand);
    EXPECT_LT(buttonCentre(front.left, *llo).x, buttonCentre(front.left, *lhi).x);
}

TEST(InstrumentPicture, HitTestFindsTheNearestButtonWithinHalfAUnit) {
    for (auto id : {kButtonAccordionB, kButtonAccordionC, kPianoAccordion}) {
        InstrumentPtr instrument = builtInInstrument(id);
        const std::string mode = instrument->leftHand.modes().front().id;
        for (InstrumentView view : {InstrumentView::Front, InstrumentView::Player}) {
            InstrumentLayout layout = layoutInstrument(*instrument, view, kBox);
            for (Hand hand : {Hand::R, Hand::L})
                for (const Button& button : instrument->hand(hand).buttons()) {
                    const KeyboardPlace& place = layout.of(hand);
                    PicturePoint c = buttonCentre(place, button);
                    // Piano keys overlap, black over white, so the test point is taken from the
                    // key's rectangle instead of the button centre.
                    if (place.piano) {
                        // Whether a key is black depends on what it sounds, looked up in the first
                        // right-hand mode.
                        bool black = isBlackKey(button, soundOf(instrument->rightHand,
                                                                instrument->rightHand.modes().front().id, button.id));
                        // For a white key the point lies 0.2 units inside one edge, the left if
                        // mirrored and the right if not, at half height.
                        PictureRect k = keyRect(place, button, black);
                        // A point inside the key that no black key covers.
                        c = black
                                ? PicturePoint{k.x + k.w / 2, k.y + k.h / 2}
                                : PicturePoint{place.mirrorX ? k.x + 0.2 * layout.unit : k.right() - 0.2 * layout.unit,
                                               k.y + k.h / 2};
                    }
                    // The nudge of 0.1 units shows that a hit needn't be exact. A white key's
                    // point stays inside: 0.2 from the right edge becomes 0.1.
                    auto hit = hitPicture(*instrument, layout, mode, c.x + 0.1 * layout.unit, c.y);
                    // Must stop the test on a miss, because the next line dereferences the hit.
                    ASSERT_TRUE(hit) << id << " " << button.id;
                    ASSERT_EQ(*hit, (PictureHit{hand, button.id})) << id;
                }
            EXPECT_FALSE(hitPicture(*instrument, layout, mode, layout.bellows.x + layout.bellows.w / 2,
                                    layout.bellows.y + layout.bellows.h / 2))
                << "the bellows hold no button";
        }
    }
}

TEST(InstrumentPicture, ZoomPansToTheFocusWithoutUncoveringTheBox) {
    // An origin other than zero brings out any mix-up between box and content coordinates.
    const PictureRect box{10, 10, 400, 300};
    struct Case {
        double zoom;
        std::optional<PicturePoint> focus;
        PicturePoint origin;
    };
    // The focus is measured from the content's own corner and brought to the middle of the box: at
    // zoom 3, x is 10 + 200 - 600 = -390. The result is then held between 10 and 10 minus the
    // overhang. At zoom 2, a focus at 100 gives 110, which is held at 10.
    const Case cases[] = {
        {1, PicturePoint{0, 0}, {10, 10}},                  // zoom 1: the content box is the box
        {2, std::nullopt, {10 - 200, 10 - 150}},            // no states: the centre
        {2, PicturePoint{100, 100}, {10, 10}},              // near the top left: held at the edge
        {2, PicturePoint{790, 590}, {10 - 400, 10 - 300}},  // near the bottom right: held at the other edge
        {3, PicturePoint{600, 450}, {10 - 400, 10 - 300}},  // centred on the focus
    };
    for (const Case& c : cases) {
        PictureRect content = contentBoxFor(box, c.zoom, c.focus);
        EXPECT_DOUBLE_EQ(content.w, box.w * c.zoom);
        EXPECT_DOUBLE_EQ(content.x, c.origin.x) << c.zoom;
        EXPECT_DOUBLE_EQ(content.y, c.origin.y) << c.zoom;
    }
}

// An arranged piece open in an editor: a melody note and a bass note at tick 0, and a three-note
// chord a quarter later. The translator is declared before the state because members are
// initialised in that order and the state is built from it.
struct Piece {
    Translator t = testing::englishTranslator();
    EditorState state{t};
    int melody = 0, bass = 0, chord = 0;
    Piece() {
        testing::PieceBuilder b(kButtonAccordionB);
        melody = b.add(0, kQuarter, 72).id;
        bass = b.add(0, kQuarter, 36).id;
        chord = b.add(kQuarter, kQuarter, 48).id;
        b.add(kQuarter, kQuarter, 52);
        b.add(kQuarter, kQuarter, 55);
        // Arranging comes first so that the notes have the buttons and fingers the tests read.
        state.openProject(arrange(std::make_shared<const Project>(b.build())), "Song", std::nullopt);
    }
    // Looks the note up in the current project each time, so a call after a click sees the new
    // assignment. The id must exist, since the index is dereferenced unchecked.
    const Note& note(int id) const { return state.project()->notes[*indexOfNote(*state.project(), id)]; }
};

TEST(InstrumentPicture, SelectionLightsButtonsAndHidesCustomaryLeftFingers) {
    Piece p;
    HandButtonStates states = selectionButtonStates(*p.state.project(), {p.melody, p.bass});
    const Note& melody = p.note(p.melody);
    const Note& bass = p.note(p.bass);
    // Both assignments are dereferenced from here on, so the test stops if the arranger left one
    // out.
    ASSERT_TRUE(melody.assignment && bass.assignment);
    ASSERT_EQ(states.right.size(), 1u);
    EXPECT_EQ(states.right.at(melody.assignment->button).finger, melody.assignment->finger);
    EXPECT_FALSE(states.right.at(melody.assignment->button).fingerHidden.value_or(false));
    const ButtonState& b = states.left.at(bass.assignment->button);
    EXPECT_TRUE(b.active.value_or(false));
    // Holds whichever finger the arranger chose: the badge is hidden exactly when that finger is
    // the customary one.
    EXPECT_EQ(b.fingerHidden.value_or(false), bass.assignment->finger == customaryFinger(Role::Bass))
        << "a bass with its customary finger shows no badge";
    EXPECT_TRUE(selectionButtonStates(*p.state.project(), {}).right.empty());
    // With only a right-hand note selected, the left mode shown is the one in force at the given
    // tick.
    EXPECT_EQ(shownLeftMode(*p.state.project(), {p.melody}, 0), leftModeAt(*p.state.project(), 0));
}

TEST(InstrumentPicture, ClickAssignsOrSaysWhyNot) {
    Piece p;
    const Keyboard& right = p.state.project()->instrument->rightHand;
    const std::string mode = right.modes().front().id;
    // buttonsSounding gives indices into the button list, and the last is taken. At least one
    // button must sound the pitch.
    auto sounding = [&](int pitch) { return right.buttons()[buttonsSounding(right, mode, pitch).back()].id; };

    // Nothing is selected yet, so the click only leaves a hint.
    assignClickedButton(p.state, {Hand::R, sounding(72)});
    ASSERT_TRUE(p.state.message());
    EXPECT_EQ(p.state.message()->text, "Select the notes to assign the button to first.");

    p.state.select({p.melody}, SelectMode::Replace);
    // Kept to show by identity that the refused click creates no new project.
    ProjectPtr before = p.state.project();
    // The button sounds 73 but the selected melody note is 72, so the assignment is refused with
    // an error.
    assignClickedButton(p.state, {Hand::R, sounding(73)});
    EXPECT_EQ(p.state.project(), before) << "nothing changes";
    ASSERT_TRUE(p.state.message());
    EXPECT_EQ(p.state.message()->kind, MessageKind::Error);
    EXPECT_EQ(p.state.message()->text, "This button does not sound the selected notes in the current mode.");

    std::string other = sounding(72);
    // A button that does sound 72 is accepted, and the assignment is locked as the player's own
    // choice.
    assignClickedButton(p.state, {Hand::R, other});
    EXPECT_EQ(p.note(p.melody).assignment->button, other);
    EXPECT_TRUE(p.note(p.melody).assignment->locked);
}

}  // namespace
}  // namespace plivora
