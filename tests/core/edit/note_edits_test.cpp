/*
 * Checks edits of single notes: moving, resizing, adding, deleting, and choosing buttons and
 * fingers. The calls go to the unarranged namespace, so an assignment seen afterwards is what the
 * edit itself left: a released note stays without a button. Each test builds the same four notes
 * and looks at fields of the returned project, or at the pointer where nothing should change.
 */
#include <gtest/gtest.h>

#include "base/error.h"
#include "edit/note_changes.h"

namespace plivora {
namespace {

Note note(int id, Tick tick, int pitch, Hand hand, std::optional<Assignment> assignment) {
    Note n;
    n.id = id;
    n.tick = tick;
    n.dur = 480;
    n.pitch = pitch;
    n.hand = hand;
    n.assignment = std::move(assignment);
    return n;
}

ProjectPtr fixture() {
    auto p = std::make_shared<Project>();
    p->instrument = builtInInstrument(kButtonAccordionB);
    // The three values of an assignment are the button, the finger and the lock; this note is
    // locked.
    Note first = note(1, 0, 60, Hand::R, Assignment{"R-r 3-c 7", 3, true});
    first.alter = -1;
    // The ids jump from 3 to 7, so a new id taken from the largest one (8) differs from one taken
    // from the number of notes (5).
    p->notes = NoteList({first, note(2, 480, 64, Hand::R, Assignment{"R-r 1-c 8", 2, false}),
                         note(3, 480, 48, Hand::L, std::nullopt),
                         note(7, 960, 36, Hand::L, Assignment{"L-r 2-c 11", 3, false})});
    // The slurs meet at note 2, so deleting note 7 must remove one and keep the other.
    p->slurs = std::vector<Slur>{{1, 2}, {2, 7}};
    return p;
}

TEST(NoteEdits, MoveKeepsLocksOnlyWhenThePitchStays) {
    ProjectPtr p = fixture();
    EXPECT_EQ(unarranged::moveNotes(p, {1}, 0, 0), p);
    ProjectPtr later = unarranged::moveNotes(p, {1}, 240, 0);
    EXPECT_EQ(later->notes[0].tick, 240);
    EXPECT_EQ(later->notes[0].assignment, p->notes[0].assignment);
    EXPECT_EQ(later->notes[0].alter, -1);
    // Each note is stopped at 0 by itself, so notes 1 and 2, which were 480 ticks apart, end up on
    // the same tick.
    ProjectPtr up = unarranged::moveNotes(p, {1, 2}, -1000, 1);
    EXPECT_EQ(up->notes[0].tick, 0);  // stops at 0
    EXPECT_EQ(up->notes[1].tick, 0);
    EXPECT_EQ(up->notes[0].pitch, 61);
    EXPECT_FALSE(up->notes[0].assignment);  // the lock is released
    EXPECT_FALSE(up->notes[0].alter);
    // The changed note must have storage of its own, or the edit would also show in the project
    // before it.
    EXPECT_TRUE(up->notes.sharesStorageAt(p->notes, 0) == false);
    EXPECT_EQ(unarranged::moveNotes(p, {7}, 0, -100)->notes[3].pitch, 0);  // clamped
}

TEST(NoteEdits, LengthAddAndDelete) {
    ProjectPtr p = fixture();
    // 120 ticks is the shortest length, for a shortened note as for an added one.
    EXPECT_EQ(unarranged::changeLength(p, {1}, -10000)->notes[0].dur, 120);
    EXPECT_EQ(unarranged::changeLength(p, {1}, 0), p);

    AddedNote added = unarranged::addNote(p, -3.4, 200, Hand::R, 10);
    EXPECT_EQ(added.id, 8);
    // The added note starts at tick 0 and is still found at the back: it is appended, not sorted
    // in by time.
    const Note& n = added.project->notes.back();
    EXPECT_EQ(n.tick, 0);
    EXPECT_EQ(n.dur, 120);
    EXPECT_EQ(n.pitch, 127);
    EXPECT_TRUE(n.source.empty());
    EXPECT_FALSE(n.assignment);

    ProjectPtr deleted = unarranged::deleteNotes(p, {7});
    EXPECT_EQ(deleted->notes.size(), 3u);
    EXPECT_EQ(deleted->slurs.get(), (std::vector<Slur>{{1, 2}}));
    EXPECT_EQ(unarranged::addNote(deleted, 0, 60, Hand::R, 960).id, 4);  // the largest id was deleted: reused
    EXPECT_EQ(unarranged::deleteNotes(p, {99}), p);
}

TEST(NoteEdits, AssignButton) {
    ProjectPtr p = fixture();
    // the C-major chord button on a C (60) and a bass-register C (48) and an E (64)
    ProjectPtr chord = unarranged::assignButton(p, {2, 3}, Hand::L, "L-r 3-c 11");
    // Note 2 was in the right hand; choosing a left-hand button moves it over and locks it there.
    EXPECT_EQ(chord->notes[1].hand, Hand::L);
    EXPECT_EQ(chord->notes[1].assignment, (Assignment{"L-r 3-c 11", 2, true}));  // keeps its finger
    EXPECT_EQ(chord->notes[2].assignment, (Assignment{"L-r 3-c 11", std::nullopt, true}));
    // a D minor chord plays neither E nor C
    EXPECT_THROW(unarranged::assignButton(p, {2, 3}, Hand::L, "L-r 4-c 9"), Error);
    try {
        // This button belongs to note 2, pitch 64, and note 1 is a 60.
        unarranged::assignButton(p, {1}, Hand::R, "R-r 1-c 8");
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), "wrong-pitch");
    }
    // in free bass, a chord row plays single notes
    auto free = std::make_shared<Project>(*p);
    // The mode holds from tick 0, so it covers note 3 at 480, for which the same button was
    // accepted above.
    free->leftMode = std::vector<LeftModeChange>{{0, "selective"}};
    EXPECT_THROW(unarranged::assignButton(free, {3}, Hand::L, "L-r 3-c 11"), Error);
}

TEST(NoteEdits, FingersLocksAndBrackets) {
    ProjectPtr p = fixture();
    ProjectPtr fingered = unarranged::setFinger(p, {2, 3}, 4);
    // Choosing a finger also locks the note, which was unlocked before.
    EXPECT_EQ(fingered->notes[1].assignment, (Assignment{"R-r 1-c 8", 4, true}));
    EXPECT_FALSE(fingered->notes[2].assignment);  // no assignment: unchanged
    ProjectPtr released = unarranged::releaseNotes(fingered, {2});
    // Releasing clears the finger and the lock but keeps the button.
    EXPECT_EQ(released->notes[1].assignment, (Assignment{"R-r 1-c 8", std::nullopt, false}));
    ProjectPtr ghost = unarranged::setBracket(p, {7}, true);
    EXPECT_TRUE(ghost->notes[3].ghost);
    EXPECT_FALSE(ghost->notes[3].assignment);
    EXPECT_FALSE(unarranged::setBracket(ghost, {7}, false)->notes[3].ghost);

    FingeringPreferences thumb;
    thumb.thumb = ThumbPreference::Sometimes;
    FingeringPreferences fifth;
    fifth.fifth = FifthPreference::Avoid;
    // The second call sets the fifth finger's choice alone, so it must merge with the stored
    // preferences and not replace them.
    ProjectPtr prefs = unarranged::setFingeringPreferences(unarranged::setFingeringPreferences(p, thumb), fifth);
    EXPECT_EQ(prefs->fingering->thumb, ThumbPreference::Sometimes);
    EXPECT_EQ(prefs->fingering->fifth, FifthPreference::Avoid);
}

}  // namespace
}  // namespace plivora
