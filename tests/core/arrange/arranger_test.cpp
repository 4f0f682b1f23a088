/*
 * Arranges generated pieces and hands the project before and after to arrangementViolations, which
 * returns one line per broken rule and an empty list when all hold. Locks are put on an already
 * arranged piece by withLocks and must come through further runs. Other tests compare a second run
 * with the first, for equal content and for shared storage. The checker itself is tested by
 * breaking a valid arrangement in one place at a time.
 */
#include <gtest/gtest.h>

#include <functional>

#include "arrange/arranger.h"
#include "core/arrange/arrangement_invariants.h"
#include "core/arrange/generated_projects.h"
#include "core/edit/value_edits.h"

namespace plivora {
namespace {

using testing::arrangementViolations;

// A named generator. The name goes into failure messages; make takes the instrument, the random
// seed and a size.
struct Shape {
    const char* name;
    std::function<Project(std::string_view, std::uint64_t, int)> make;
};

const std::vector<Shape>& shapes() {
    // Built once, on the first call, so later calls share the same list and the returned reference
    // stays valid.
    static const std::vector<Shape> list{
        {"one-track song", testing::oneTrackSong},          {"piano on two staves", testing::pianoTwoStaves},
        {"melody, bass, drums, pads", testing::bandTracks}, {"single-note chords", testing::singleNoteChordSong},
        {"free-bass lines", testing::freeBassLines},        {"hostile corners", testing::hostileCorners}};
    return list;
}

const std::string_view kInstruments[] = {kButtonAccordionB, kButtonAccordionC, kPianoAccordion};

// The first argument must be the very project given to arrange, since lost locks are found by
// comparing the two.
void expectValid(const Project& before, const Project& after, const std::string& what) {
    auto violations = arrangementViolations(before, after);
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(violations.empty()) << what << ": " << violations.size()
                                    << " violations, first: " << violations.front();
}

// Six shapes, three instruments, three left-hand systems and two seeds make 108 arrangements.
TEST(Arrange, EveryShapeOnEveryInstrumentKeepsTheInvariants) {
    for (const Shape& shape : shapes())
        for (std::string_view instrument : kInstruments)
            for (LeftSystem system : {LeftSystem::Auto, LeftSystem::Ready, LeftSystem::Free})
                for (std::uint64_t seed : {1, 2}) {
                    Project p = shape.make(instrument, seed, 12);
                    // Set before arranging, because arrange takes the left-hand system from the
                    // project.
                    p.leftSystem = system;
                    Project arranged = arrange(p);
                    expectValid(p, arranged,
                                std::string(shape.name) + " on " + std::string(instrument) + " with " +
                                    std::string(toString(system)));
                }
}

// Locks every seventh note on its button and moves some locked fingers elsewhere.
Project withLocks(const Project& arranged) {
    // Works on a copy and expects an arranged project, because only notes with an assignment can
    // be locked.
    Project p = arranged;
    NoteList::Editor editor(p.notes);
    for (std::size_t i = 0; i < editor.size(); i += 7) {
        if (!editor[i].assignment) continue;
        Note& n = editor.mut(i);
        n.assignment->locked = true;
        // Index 0 gets finger 1, index 14 finger 3, 28 finger 5 and 42 finger 2. Index 21 loses
        // its finger, while 7 and 35 keep theirs. 42 is also a multiple of 21, but this branch
        // comes first. The button stays as it was in all cases.
        if (i % 14 == 0)
            n.assignment->finger = 1 + static_cast<int>(i / 7) % 5;
        else if (i % 21 == 0)
            n.assignment->finger.reset();
    }
    p.notes = editor.finish();
    return p;
}

TEST(Arrange, TheInvariantCheckerCatchesBrokenArrangements) {
    Project before = testing::oneTrackSong(kButtonAccordionB, 6, 4);
    Project good = arrange(before);
    // Without a valid start, the faults below would prove nothing, as violations would be there
    // already.
    ASSERT_TRUE(arrangementViolations(before, good).empty());
    // One fault per rule: no hand, an unknown button, a pitch the button does not sound, a finger
    // outside the keyboard's, no finger, and a skipped note.
    const std::function<void(Note&)> faults[] = {
        [](Note& n) { n.hand.reset(); },
        [](Note& n) { n.assignment->button = "R-r 9-c 9"; },
        [](Note& n) { n.pitch += 1; },
        [](Note& n) { n.assignment->finger = 7; },
        [](Note& n) { n.assignment->finger.reset(); },
        [](Note& n) {
            // The assignment is left in place on purpose: a skipped note that still has one is the
            // violation.
            n.skipped = true;
            n.hand.reset();
        },
    };
    for (const auto& fault : faults) {
        // Each fault starts from the valid arrangement, so one cannot hide behind another.
        Project broken = good;
        NoteList::Editor editor(broken.notes);
        // Finds the first right-hand note. The search has no end check, so the piece must contain
        // one, and it needs an assignment for the faults that change it.
        std::size_t i = 0;
        while (editor[i].hand != Hand::R) ++i;
        fault(editor.mut(i));
        broken.notes = editor.finish();
        EXPECT_FALSE(arrangementViolations(before, broken).empty());
    }
    Project odd = good;
    // A code outside the arranger's own list must be reported even though its form is valid.
    odd.issues = std::vector<Issue>{{"finger-conflict", IssueLevel::Error, {1}}};
    EXPECT_FALSE(arrangementViolations(before, odd).empty());
    // This code is known, but as a warning, so the error level is the violation.
    odd.issues = std::vector<Issue>{{"octave-shift", IssueLevel::Error, {1}}};
    EXPECT_FALSE(arrangementViolations(before, odd).empty());

    // A lock that did not survive.
    Project locked = withLocks(good);
    Project lost = locked;
    NoteList::Editor editor(lost.notes);
    // Index 0 is among those withLocks locks. Only the flag is cleared and the button stays, so
    // this shows that keeping the button alone is not enough.
    editor.mut(0).assignment->locked = false;
    lost.notes = editor.finish();
    EXPECT_FALSE(arrangementViolations(locked, lost).empty());
}

TEST(Arrange, LockedChoicesSurvive) {
    for (const Shape& shape : shapes())
        for (std::string_view instrument : kInstruments) {
            // The new fingers can clash with other locks sounding at the same time. The checker
            // then accepts a changed finger, but never a lost button.
            Project locked = withLocks(arrange(shape.make(instrument, 3, 10)));
            Project again = arrange(locked);
            expectValid(locked, again, std::string(shape.name) + " locked on " + std::string(instrument));
            // A lock without a finger gets one now, and keeps it from then on.
            Project third = arrange(again);
            // Here the second result is the starting point, so fingers given to locks in that run
            // count as locked and must stay.
            expectValid(again, third, std::string(shape.name) + " locked twice on " + std::string(instrument));
        }
}

TEST(Arrange, IsAPureFunctionExceptForOctaveShifts) {
    for (const Shape& shape : shapes()) {
        Project first = arrange(shape.make(kButtonAccordionB, 4, 8));
        Project second = arrange(first);
        // The second run finds shifted notes in range: the same notes, no "octave-shift".
        EXPECT_TRUE(first.notes == second.notes) << shape.name;
        EXPECT_EQ(first.leftMode.get(), second.leftMode.get()) << shape.name;
        // The expected list keeps the order of the first run, so the comparison also catches
        // reordered issues.
        std::vector<Issue> expected;
        for (const Issue& i : first.issues)
            if (i.code != "octave-shift") expected.push_back(i);
        EXPECT_EQ(second.issues.get(), expected) << shape.name;
    }
}

// One line for failure messages, with a dash for a missing hand or finger, such as "note 3 at 960
// pitch 64 hand -". Button and finger follow only if the note has an assignment.
std::string describe(const Note& n) {
    std::string text = "note " + std::to_string(n.id) + " at " + std::to_string(n.tick) + " pitch " +
                       std::to_string(n.pitch) + " hand " + (n.hand ? (n.hand == Hand::R ? "R" : "L") : "-");
    if (n.assignment)
        text += " " + n.assignment->button + " finger " +
                (n.assignment->finger ? std::to_string(*n.assignment->finger) : "-");
    return text;
}

// The earliest note that differs.
std::string firstDifference(const Project& a, const Project& b) {
    std::optional<std::size_t> first;
    // Compares by index up to the shorter length and goes through the whole range, keeping the
    // lowest tick; at equal ticks the lower index wins. Lists that differ only in length give an
    // empty text.
    for (std::size_t i = 0; i < std::min(a.notes.size(), b.notes.size()); ++i)
        if (!(a.notes[i] == b.notes[i]) && (!first || a.notes[i].tick < a.notes[*first].tick)) first = i;
    return first ? describe(a.notes[*first]) + " became " + describe(b.notes[*first]) : "";
}

// Octave shifts must not change how the second run reads a group: arranging
// an arranged piece changes nothing but the "octave-shift" warnings.
TEST(Arrange, ArrangingTwiceChangesNothing) {
    for (std::string_view instrument : kInstruments) {
        // Twelve seeds on three instruments give 36 pieces, and the message names both, so a
        // failing one can be generated again.
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            Project first = arrange(testing::wideRangePiece(instrument, seed, 6));
            Project second = arrange(first);
            std::string what = std::string(instrument) + " seed " + std::to_string(seed);
            EXPECT_TRUE(first.notes == second.notes) << what << ": " << firstDifference(first, second);
            EXPECT_EQ(first.leftMode.get(), second.leftMode.get()) << what;
            std::vector<Issue> expected;
            for (const Issue& i : first.issues)
                if (i.code != "octave-shift") expected.push_back(i);
            EXPECT_EQ(second.issues.get(), expected) << what;
        }
    }
}

TEST(Arrange, CopiesOnlyTheNotesItChanges) {
    Project first = arrange(testing::oneTrackSong(kButtonAccordionB, 5, 64));
    Project second = arrange(first);
    // Stronger than equal notes: a second run that changes nothing must keep the same storage for
    // every note instead of writing equal copies.
    for (std::size_t i = 0; i < first.notes.size(); ++i) ASSERT_TRUE(second.notes.sharesStorageAt(first.notes, i)) << i;
    EXPECT_TRUE(second.leftMode.sharesWith(first.leftMode));

    // Changing the hand of one note late in the piece leaves the early chunks shared.
    std::size_t last = first.notes.size() - 1;
    // Flips the hand, so the edit is a real change whichever hand the note had.
    Project edited =
        testing::setHand(first, {first.notes[last].id}, first.notes[last].hand == Hand::R ? Hand::L : Hand::R);
    EXPECT_TRUE(edited.notes.sharesStorageAt(first.notes, 0));
}

// Files can hold notes that never end, thousands of notes at one tick, or
// locks on buttons that do not exist; arranging them stays quick and sound.
TEST(Arrange, HugeAndStuckInputStaysQuick) {
    // A fixed seed gives the same piece on every run.
    testing::Lcg rng(11);
    testing::PieceBuilder b(kButtonAccordionB);
    // The last of these starts at 19999 * 120 = 2,399,880, before the first ends at 3,000,000, so
    // for a while all 20,000 sound together.
    for (int k = 0; k < 20000; ++k) b.add(k * 120, 3'000'000, rng.between(20, 100), testing::trackSource(k % 3));
    // 3000 notes on one tick over the full pitch range, while the later long notes are still
    // sounding.
    for (int k = 0; k < 3000; ++k) b.add(5'000'000, 960, rng.between(0, 127), testing::trackSource(k % 2));
    // By 6,000,000 everything before has ended, so these locked notes meet only each other.
    for (int k = 0; k < 300; ++k) {
        Note& n = b.add(6'000'000, 960, 60 + k % 12);
        // Each note has its own button, but 60 share each finger, so the fingers are contested and
        // may change. The buttons must survive although the keyboard does not have them.
        n.assignment = Assignment{"R-x " + std::to_string(k), 1 + k % 5, true};
    }
    Project p = b.build();
    Project arranged = arrange(p);
    expectValid(p, arranged, "huge and stuck");
}

TEST(Arrange, EmptyProjectAndEmptyHands) {
    testing::PieceBuilder b(kButtonAccordionB);
    Project empty = arrange(b.build());
    EXPECT_TRUE(empty.notes.empty());
    EXPECT_TRUE(empty.issues.empty());
    // Stops here if the count is wrong, because the next line reads the first entry.
    ASSERT_EQ(empty.leftMode.size(), 1u);  // auto always starts at bar 1
    EXPECT_EQ(empty.leftMode[0].mode, "ready");

    // The same builder goes on after build(), now with a single right-hand note, so the left hand
    // is the empty one.
    b.add(0, 960, 72);
    Project right = arrange(b.build());
    ASSERT_TRUE(right.notes[0].assignment);
    EXPECT_TRUE(right.issues.empty());
}

}  // namespace
}  // namespace plivora
