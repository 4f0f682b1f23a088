/*
 * Checks which hand plays each note, first through prepareNotes and assignHands alone, then
 * through edits on an arranged project. PieceBuilder collects notes with their sources, and
 * handsOf turns the assigned hands into a string whose letters follow the order of the add calls.
 * The later tests start from twoTracks, which is already arranged, and apply edits that settle
 * hands and buttons again. The edits return a new project, so the states before and after can be
 * compared.
 */
#include <gtest/gtest.h>

#include "arrange/arranger.h"
#include "arrange/hands.h"
#include "core/arrange/generated_projects.h"
#include "core/arrange/work_notes.h"
#include "core/edit/value_edits.h"

namespace plivora {
namespace {

using testing::kBar;
using testing::kQuarter;
using testing::PieceBuilder;
using testing::staffSource;
using testing::trackSource;

// The hands assignHands gives, as a string of R, L and - per note.
std::string handsOf(const Project& p, bool someSourceIsRight = false) {
    auto notes = prepareNotes(p);
    assignHands(notes, BarIndex(p.ppq, p.timeSignatures.get()), someSourceIsRight);
    std::string out;
    for (const WorkNote& n : notes) out += n.hand ? (n.hand == Hand::R ? 'R' : 'L') : '-';
    return out;
}

TEST(AssignHands, PianoStavesDecideWhateverThePitch) {
    PieceBuilder b(kButtonAccordionB);
    // The pitches run against the staves on purpose: a split by pitch would give LRLR here, the
    // exact opposite of what the staves give.
    b.add(0, kQuarter, 40, staffSource("P1", 1));
    b.add(0, kQuarter, 84, staffSource("P1", 2));
    b.add(kQuarter, kQuarter, 50, SourceRef{});  // without a staff: the upper one
    b.add(kQuarter, kQuarter, 70, staffSource("P1", 3));
    EXPECT_EQ(handsOf(b.build()), "RLRL");
}

TEST(AssignHands, HighestSourceTakesTheRightHandAndInnerVoicesFillItsRests) {
    PieceBuilder b(kButtonAccordionB);
    // Bar 1: melody plays. Bar 2: melody rests; the high pad claims the bar
    // before the bass can. Bar 3: melody rests; the pad is low (average 59),
    // the bass too: nobody claims it.
    b.add(0, kQuarter, 76, trackSource(1));
    b.add(0, kBar, 64, trackSource(2));
    b.add(0, kBar, 40, trackSource(3));
    b.add(kBar, kBar, 62, trackSource(2));
    b.add(kBar, kBar, 60, trackSource(3));
    // With this note the bass averages (60 + 62) / 2 = 61 in bar 2, close behind the pad's 62. One
    // source gets the bar, so this 62 goes left although it is as high as the pad's note.
    b.add(kBar + kQuarter, kBar, 62, trackSource(3));
    b.add(2 * kBar, kBar, 58, trackSource(2));
    b.add(2 * kBar, kBar, 60, trackSource(2));
    b.add(2 * kBar, kBar, 59, trackSource(3));
    EXPECT_EQ(handsOf(b.build()), "RLLRLLLLL");
}

TEST(AssignHands, LaterGroupsClaimOnlyUnclaimedBarsInOrderOfAverage) {
    PieceBuilder b(kButtonAccordionB);
    b.add(0, kQuarter, 90, trackSource(1));     // top, bar 1 only
    b.add(kBar, kQuarter, 61, trackSource(2));  // average 61
    b.add(kBar, kQuarter, 70, trackSource(3));  // average 65: claims bar 2 first
    // A claim holds for one bar, not for the piece: track 2 loses bar 2 to track 3 and plays its
    // 61 left there, but gets the right hand here because nobody else sounds in bar 3.
    b.add(2 * kBar, kQuarter, 62, trackSource(2));
    EXPECT_EQ(handsOf(b.build()), "RLRR");
}

TEST(AssignHands, OneSourceSplitsAtMiddleC) {
    PieceBuilder b(kButtonAccordionB);
    // The boundary belongs to the right hand: 60 goes right and 59 left.
    b.add(0, kQuarter, 59, trackSource(0));
    b.add(0, kQuarter, 60, trackSource(0));
    b.add(0, kQuarter, 30, trackSource(0));
    EXPECT_EQ(handsOf(b.build()), "LRL");
}

TEST(AssignHands, DecidedHandsStayAndARightSourceSendsTheRestLeft) {
    PieceBuilder b(kButtonAccordionB);
    // The hand is set before assignHands runs, and R must survive although pitch 30 would go left
    // by itself.
    b.add(0, kQuarter, 30, trackSource(0)).hand = Hand::R;
    b.add(0, kQuarter, 80, trackSource(1));
    b.add(0, kQuarter, 40, trackSource(2)).skipped = true;
    b.add(0, kQuarter, 40, trackSource(2)).ghost = true;
    b.add(0, kQuarter, 70, trackSource(2)).ghost = true;
    // The flag changes only the second note: 80 goes left when some source is set to the right
    // hand, and right otherwise. The skipped note gets no hand, and the ghosts come out L for 40
    // and R for 70 under both flags.
    EXPECT_EQ(handsOf(b.build(), true), "RL-LR");
    EXPECT_EQ(handsOf(b.build(), false), "RR-LR");
}

TEST(PrepareNotes, KeepsOnlyLockedAssignmentsOfActiveNotes) {
    PieceBuilder b(kButtonAccordionB);
    Note& locked = b.add(0, kQuarter, 60);
    // The three values are the button, the finger and the lock; the lock decides whether the other
    // two survive preparation.
    locked.assignment = Assignment{"R-r 1-c 6", 2, true};
    b.add(0, kQuarter, 62).assignment = Assignment{"R-r 1-c 7", 3, false};
    Note& skipped = b.add(0, kQuarter, 64);
    skipped.skipped = true;
    skipped.hand = Hand::R;
    skipped.assignment = Assignment{"R-r 1-c 8", 1, true};
    Note& ghost = b.add(0, kQuarter, 50);
    ghost.ghost = true;
    ghost.assignment = Assignment{"L-r 2-c 11", 3, true};
    auto notes = prepareNotes(b.build());
    EXPECT_TRUE(notes[0].active && notes[0].locked && notes[0].finger == 2);
    // An unlocked button is only an earlier result, so it is dropped and the arranger can choose
    // afresh.
    EXPECT_TRUE(notes[1].active && !notes[1].assigned);
    // Skipping beats both the lock and the preset hand: nothing of the user's choice reaches the
    // working note.
    EXPECT_TRUE(!notes[2].active && !notes[2].hand && !notes[2].assigned);
    // A ghost takes no part in the button choice, so even a locked assignment is dropped, yet it
    // already has a hand before assignHands runs.
    EXPECT_TRUE(!notes[3].active && notes[3].hand == Hand::L && !notes[3].assigned);
}

TEST(OnsetGroups, NotesWithin24TicksOfTheFirstSoundTogether) {
    auto notes = testing::workNotes(
        {{100, 10, 60}, {0, 10, 64}, {24, 10, 62}, {25, 10, 70}, {40, 10, 50}, {124, 10, 55}, {125, 10, 50}}, Hand::R);
    // The groups hold indices into notes, ordered by tick. The distance counts from the group's
    // first note, not from the previous one: 25 comes one tick after 24 but is 25 from 0, so it
    // opens a new group, while 124 still joins 100.
    std::vector<NoteGroup> expected{{1, 2}, {3, 4}, {0, 5}, {6}};
    EXPECT_EQ(onsetGroups(notes, Hand::R), expected);
    EXPECT_TRUE(onsetGroups(notes, Hand::L).empty());
}

// An arranged melody at 72 to 74 over a repeated bass at 48. The notes alternate, so even indices
// belong to track 1 and odd ones to track 2; the tests below rely on index 0 being a melody note.
Project twoTracks() {
    PieceBuilder b(kButtonAccordionB);
    for (int k = 0; k < 8; ++k) {
        b.add(k * kQuarter, kQuarter, 72 + k % 3, trackSource(1));
        b.add(k * kQuarter, kQuarter, 48, trackSource(2));
    }
    return arrange(b.build());
}

TEST(ApplySourceHands, ChangedSourcesLoseTheirHandsOthersKeepEverything) {
    Project p = twoTracks();
    // Lock one melody note, so that "unchanged" is visible.
    NoteList::Editor editor(p.notes);
    editor.mut(0).assignment->locked = true;
    editor.mut(0).assignment->finger = 4;
    p.notes = editor.finish();

    Project same = testing::applySourceHands(p, {});
    EXPECT_EQ(same.notes[0].assignment, p.notes[0].assignment);

    Project swapped = testing::applySourceHands(p, {{"track:1", SourceHand::L}, {"track:2", SourceHand::Skip}});
    EXPECT_EQ(swapped.sourceHands,
              (std::map<std::string, SourceHand>{{"track:1", SourceHand::L}, {"track:2", SourceHand::Skip}}));
    for (const Note& n : swapped.notes) {
        if (n.source.track == 1) {
            EXPECT_EQ(n.hand, Hand::L);
            // The lock set on note 0 above must be gone, since its button was chosen for the hand
            // that the source has now lost.
            EXPECT_FALSE(n.assignment && n.assignment->locked);
        } else {
            EXPECT_TRUE(n.isSkipped());
            EXPECT_FALSE(n.hand || n.assignment);
        }
    }
    // Back to "auto": decided again, and "R" elsewhere sends this one left.
    Project back = testing::applySourceHands(swapped, {{"track:1", SourceHand::R}});
    for (const Note& n : back.notes) {
        EXPECT_FALSE(n.isSkipped());
        EXPECT_EQ(n.hand, n.source.track == 1 ? Hand::R : Hand::L);
        EXPECT_TRUE(n.assignment.has_value());
    }
}

TEST(HandEdits, SetHandAndSkipClearTheAssignment) {
    Project p = twoTracks();
    int melody = p.notes[0].id;
    // No note is meant to have the id 9999; it must not keep the edit from reaching the melody
    // note.
    Project left = testing::setHand(p, {melody, 9999}, Hand::L);
    EXPECT_EQ(left.notes[0].hand, Hand::L);
    ASSERT_TRUE(left.notes[0].assignment);
    // The note has been arranged again after the edit: the old right-hand button is replaced by
    // one on the left keyboard.
    EXPECT_EQ(left.notes[0].assignment->button.substr(0, 2), "L-");

    Project skipped = testing::setSkipped(left, {melody}, true);
    EXPECT_TRUE(skipped.notes[0].isSkipped());
    EXPECT_FALSE(skipped.notes[0].hand || skipped.notes[0].assignment);

    // The note was set to the left hand before it was skipped. Skipping forgets that choice, which
    // is why it comes back as R below.
    Project back = testing::setSkipped(skipped, {melody}, false);
    EXPECT_FALSE(back.notes[0].isSkipped());
    EXPECT_EQ(back.notes[0].hand, Hand::R);  // decided again by pitch
    EXPECT_TRUE(back.notes[0].assignment.has_value());
}

}  // namespace
}  // namespace plivora
