/*
 * Switches a piece between instruments and back. Leaving an instrument stores its buttons, modes,
 * registers and fingering in the project under the instrument's id; coming back restores them and
 * takes that entry out. Saved buttons are matched to notes by id and checked against the current
 * pitch, so edits made in between can drop some of them.
 */
#include <gtest/gtest.h>

#include "edit/note_changes.h"
#include "edit/switch_instrument.h"

namespace plivora {
namespace {

// Fills in each setting that the round trip must bring back, with values that are easy to tell
// apart.
ProjectPtr arrangedOnB() {
    auto p = std::make_shared<Project>();
    p->instrument = builtInInstrument(kButtonAccordionB);
    p->leftSystem = LeftSystem::Manual;
    p->leftMode = std::vector<LeftModeChange>{{0, "ready"}, {3840, "selective"}};
    p->registers = RegisterChanges{{{0, "celeste"}}, {{0, "deep"}}};
    FingeringPreferences prefs;
    prefs.thumb = ThumbPreference::Free;
    p->fingering = prefs;
    auto note = [](int id, Tick tick, int pitch, Hand hand, std::string button, int finger) {
        Note n;
        n.id = id;
        n.tick = tick;
        n.dur = 480;
        n.pitch = pitch;
        n.hand = hand;
        // Only note 1 is locked, so the round trip shows that locks are restored note by note.
        n.assignment = Assignment{std::move(button), finger, id == 1};
        return n;
    };
    p->notes = NoteList({note(1, 0, 60, Hand::R, "R-r 3-c 7", 3),        // C4 on the B system
                         note(2, 0, 36, Hand::L, "L-r 2-c 11", 3),       // bass C
                         note(3, 3840, 52, Hand::L, "L-r 4-c 11", 2)});  // free bass E3
    return p;
}

TEST(SwitchInstrument, KeepsEachInstrumentsArrangement) {
    ProjectPtr b = arrangedOnB();
    auto piano = builtInInstrument(kPianoAccordion);
    // Switching to the instrument already in use is no edit and gives back the same pointer.
    EXPECT_EQ(unarranged::switchInstrument(b, builtInInstrument(kButtonAccordionB)), b);

    ProjectPtr onPiano = unarranged::switchInstrument(b, piano);
    EXPECT_EQ(onPiano->instrument->id, "piano-accordion");
    EXPECT_EQ(onPiano->leftSystem, LeftSystem::Manual);  // nothing saved for the piano: the current system
    // Left-hand modes and buttons belong to the instrument left behind, so neither is carried
    // over; the thumb preference below is.
    EXPECT_TRUE(onPiano->leftMode.empty());
    EXPECT_EQ(onPiano->registers->right, (std::vector<RegisterChange>{{0, "violin"}}));
    EXPECT_EQ(onPiano->fingering->thumb, ThumbPreference::Free);
    EXPECT_EQ(onPiano->fingering->written, WrittenPreference::Auto);
    for (const Note& n : onPiano->notes) {
        EXPECT_FALSE(n.assignment) << n.id;
        EXPECT_TRUE(n.hand) << n.id;  // hands stay
    }
    ASSERT_TRUE(onPiano->arrangements);
    // The entry is filed under the instrument just left, not the new one.
    const ArrangementSnapshot& kept = onPiano->arrangements->get().at("button-accordion-b");
    EXPECT_EQ(kept.assignments.size(), 3u);
    EXPECT_EQ(kept.registers.right, (std::vector<RegisterChange>{{0, "celeste"}}));

    // pretend the piano was arranged, then go back
    auto arrangedPiano = std::make_shared<Project>(*onPiano);
    Note n = arrangedPiano->notes[0];
    // A button on the piano side lets the way back show that leaving the piano saves its
    // arrangement too.
    n.assignment = Assignment{"R-k 60", 1, false};
    arrangedPiano->notes = arrangedPiano->notes.set(0, n);
    ProjectPtr back = unarranged::switchInstrument(arrangedPiano, builtInInstrument(kButtonAccordionB));
    EXPECT_EQ(back->leftMode, b->leftMode);
    EXPECT_EQ(back->registers, b->registers);
    EXPECT_EQ(back->fingering, b->fingering);
    EXPECT_EQ(back->notes, b->notes);  // every button, finger and lock restored
    // Assignments are looked up by note id, so at(1) is note 1, at index 0 of the list.
    EXPECT_EQ(back->arrangements->get().at("piano-accordion").assignments.at(1).assignment.button, "R-k 60");
    // The current instrument's arrangement lives in the project itself, so no saved copy remains
    // beside it.
    EXPECT_FALSE(back->arrangements->get().count("button-accordion-b"));
}

TEST(SwitchInstrument, DropsSavedButtonsThatNoLongerFit) {
    ProjectPtr b = arrangedOnB();
    ProjectPtr onC = unarranged::switchInstrument(b, builtInInstrument(kButtonAccordionC));
    // an edit on C moves note 1 up a semitone, which its saved B-system button does not play
    auto edited = std::make_shared<Project>(*onC);
    Note n = edited->notes[0];
    n.pitch = 61;
    edited->notes = edited->notes.set(0, n);
    ProjectPtr back = unarranged::switchInstrument(edited, builtInInstrument(kButtonAccordionB));
    // The saved button plays 60 and the note is now 61, so this assignment is dropped; the other
    // two notes are untouched and get theirs back.
    EXPECT_FALSE(back->notes[0].assignment);
    EXPECT_EQ(back->notes[1].assignment, b->notes[1].assignment);
    EXPECT_EQ(back->notes[2].assignment, b->notes[2].assignment);
}

}  // namespace
}  // namespace plivora
