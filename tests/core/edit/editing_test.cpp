/*
 * Tests the editing operations on arranged projects: an operation takes a project pointer and
 * returns a project with the change made and the affected notes arranged again. arrangedSong
 * supplies the start, byId and firstNoteOf pick out notes, and arrangementViolations checks the
 * outcome against a project given as the reference. Locks made by setFinger are followed through
 * moves, label changes and a switch of instrument. The last test covers edits that change nothing,
 * where the returned pointer itself is the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "arrange/arranger.h"
#include "arrange/chord_labels.h"
#include "base/error.h"
#include "core/arrange/arrangement_invariants.h"
#include "core/arrange/generated_projects.h"
#include "edit/editing.h"
#include "edit/note_changes.h"
#include "project/ornament_expansion.h"

namespace plivora {
namespace {

ProjectPtr arrangedSong(std::string_view instrument = kButtonAccordionB) {
    return arrange(std::make_shared<const Project>(testing::oneTrackSong(instrument, 7, 8)));
}

// The pointer leads into the project's note list, so the project must stay alive while it is used.
// It is null when no note has the id.
const Note* byId(const Project& p, int id) {
    auto i = indexOfNote(p, id);
    return i ? &p.notes[*i] : nullptr;
}

// Notes without an assignment are passed over, so callers may read the assignment of the note
// found. The result is 0 when the hand has no such note.
int firstNoteOf(const Project& p, Hand hand) {
    for (const Note& n : p.notes)
        if (n.hand == hand && n.assignment) return n.id;
    return 0;
}

TEST(Editing, MovingALockedNote) {
    ProjectPtr p = arrangedSong();
    int id = firstNoteOf(*p, Hand::R);
    ASSERT_NE(id, 0);
    ProjectPtr locked = setFinger(p, {id}, 3);
    // Copied by value so that the later projects can be compared with the lock as it was first
    // set.
    const Assignment lock = *byId(*locked, id)->assignment;
    EXPECT_TRUE(lock.locked);
    EXPECT_EQ(lock.finger, 3);

    ProjectPtr later = moveNotes(locked, {id}, 240, 0);  // in time only: button, finger and lock stay
    EXPECT_EQ(byId(*later, id)->assignment, lock);
    ProjectPtr higher = moveNotes(locked, {id}, 0, 1);  // a semitone: released and arranged afresh
    const Note* moved = byId(*higher, id);
    ASSERT_TRUE(moved->assignment);
    EXPECT_FALSE(moved->assignment->locked);
    EXPECT_NE(moved->assignment->button, lock.button);
    // The first argument is the same move without arranging, which makes it the reference for what
    // the edit asked for. The second is the arranged outcome, so the check covers what arranging
    // did on top of the move.
    EXPECT_TRUE(testing::arrangementViolations(*unarranged::moveNotes(locked, {id}, 0, 1), *higher).empty());
    EXPECT_EQ(moveNotes(p, {id}, 0, 0), p);
}

TEST(Editing, EveryNoteOperationLeavesAPlayableArrangement) {
    ProjectPtr p = arrangedSong();
    int r = firstNoteOf(*p, Hand::R);
    int l = firstNoteOf(*p, Hand::L);
    // The checks after the loop read "add" as entry 2 and "bracket" as entry 6, so a new entry
    // belongs at the end, or those indexes must move with it. Each operation starts from the same
    // p, not from the result of the one before.
    const std::vector<std::pair<std::string, ProjectPtr>> results = {
        {"move", moveNotes(p, {r, l}, 480, -12)},
        {"length", changeLength(p, {r}, 960)},
        {"add", addNote(p, 100, 72, Hand::R, 960).project},
        {"delete", deleteNotes(p, {r})},
        {"finger", setFinger(p, {l}, 5)},
        {"release", releaseNotes(setFinger(p, {r}, 2), {r})},
        {"bracket", setBracket(p, {l}, true)},
        {"hand", setHand(p, {r}, Hand::L)},
        {"skip", setSkipped(p, {r, l}, true)},
        {"system", setLeftSystem(p, LeftSystem::Free)},
        {"bar", switchBarMode(p, 3)},
        {"rearrange", rearrange(p)},
    };
    for (const auto& [name, result] : results) {
        ASSERT_TRUE(result) << name;
        EXPECT_EQ(testing::arrangementViolations(*p, *result), std::vector<std::string>{}) << name;
    }
    // The new note takes the next free id of the project it was added to, so the id is worked out
    // from p and not from the result.
    const Note* added = byId(*results[2].second, nextNoteId(*p));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->assignment);                         // a new note is arranged at once
    EXPECT_FALSE(byId(*results[6].second, l)->assignment);  // a bracketed note is never played
}

TEST(Editing, SwitchingInstrumentsBackAndForth) {
    ProjectPtr b = arrangedSong(kButtonAccordionB);
    int id = firstNoteOf(*b, Hand::R);
    // The finger is set before switching, so the round trip has a locked note to bring back as
    // well as freely arranged ones.
    b = setFinger(b, {id}, 4);
    ProjectPtr piano = switchInstrument(b, builtInInstrument(kPianoAccordion));
    EXPECT_EQ(piano->instrument->id, "piano-accordion");
    // With the same project on both sides, only the arrangement itself is judged, not a change
    // from something earlier.
    EXPECT_TRUE(testing::arrangementViolations(*piano, *piano).empty());
    for (const Note& n : piano->notes) {
        if (n.assignment) {
            // Searching at position 0 only makes this a prefix test. Comparing it with the hand
            // checks both ways: right-hand notes must have such a button and left-hand notes must
            // not.
            EXPECT_EQ(n.assignment->button.rfind("R-k", 0) == 0, n.hand == Hand::R);
        }
    }
    ProjectPtr back = switchInstrument(piano, builtInInstrument(kButtonAccordionB));
    EXPECT_EQ(back->notes, b->notes);  // every button, finger and lock of the B system comes back
}

TEST(Editing, AssigningAButtonLocksIt) {
    ProjectPtr p = arrangedSong();
    int id = firstNoteOf(*p, Hand::R);
    const Note& note = *byId(*p, id);
    const auto& candidates = buttonsSounding(p->instrument->rightHand, "main", note.pitch);
    ASSERT_FALSE(candidates.empty());
    // The button comes from those that sound the note's own pitch, so assigning it keeps the
    // pitch. The candidates are indexes into the keyboard's buttons, while assignButton takes an
    // id.
    std::string button = p->instrument->rightHand.buttons()[static_cast<std::size_t>(candidates.back())].id;
    ProjectPtr assigned = assignButton(p, {id}, Hand::R, button);
    EXPECT_EQ(byId(*assigned, id)->assignment->button, button);
    EXPECT_TRUE(byId(*assigned, id)->assignment->locked);
    // An id that names no button on the keyboard must raise Error and not be stored.
    EXPECT_THROW(assignButton(p, {id}, Hand::R, "R-r 9-c 99"), Error);
}

TEST(Editing, OrnamentsAreArrangedAfterFolding) {
    auto p = std::make_shared<Project>(testing::oneTrackSong(kButtonAccordionC, 3, 2));
    auto origin = std::make_shared<Origin>();
    origin->group = "g";
    // The written note behind the ornament: start 7680, length 960, pitch 72. Folding brings back
    // this one note, and changing the ornament expands it anew.
    origin->written = {7680, 960, 72};
    origin->ornament = *ornamentForVariant("trill-upper");
    std::vector<Note> notes = p->notes.toVector();
    int id = nextNoteId(*p);
    for (const PlayedNote& played : expandWritten({7680, 960, 72, {}, std::nullopt}, *origin, 960)) {
        Note n;
        n.id = id++;
        // The expansion gives fractional ticks and lengths, and notes store whole ones, so both
        // are rounded.
        n.tick = std::llround(played.tick);
        n.dur = std::llround(played.dur);
        n.pitch = played.pitch;
        // The played notes share one Origin, and its group "g" is the name by which foldOrnament
        // and changeOrnament find them together.
        n.origin = origin;
        notes.push_back(n);
    }
    p->notes = NoteList(notes);
    ProjectPtr arranged = arrange(ProjectPtr(p));
    ProjectPtr folded = foldOrnament(arranged, "g", true);
    // The trill was played as 8 notes, and folding leaves the written one, so 7 disappear. The
    // turn then replaces that one note with 4, which adds 3.
    EXPECT_EQ(folded->notes.size(), arranged->notes.size() - 7);
    ProjectPtr turned = changeOrnament(folded, "g", *ornamentForVariant("turn"));
    EXPECT_EQ(turned->notes.size(), folded->notes.size() + 3);
    for (const ProjectPtr& q : {folded, turned}) {
        EXPECT_TRUE(testing::arrangementViolations(*q, *q).empty());
        for (const Note& n : q->notes) {
            if (n.origin) {
                // Notes created by folding or expanding must come back arranged, without a
                // separate call to arrange.
                EXPECT_TRUE(n.assignment);
            }
        }
    }
}

TEST(Editing, ChordLabelOverSingleNoteChords) {
    auto p = std::make_shared<Project>();
    p->instrument = builtInInstrument(kButtonAccordionB);
    // The "M" at tick 0 has the left hand read as bass and single-note chords: the low notes 36
    // and 43 are basses, and each 60 stands for a whole chord.
    p->labels = std::vector<Label>{{0, Hand::L, "M"}};
    auto note = [](int id, Tick tick, int pitch) {
        Note n;
        n.id = id;
        n.tick = tick;
        n.dur = 480;
        n.pitch = pitch;
        n.hand = Hand::L;
        return n;
    };
    p->notes = NoteList({note(1, 0, 36), note(2, 480, 60), note(3, 960, 43), note(4, 1440, 60)});
    ProjectPtr arranged = arrange(ProjectPtr(p));
    // A note stores only its button id, so the chord quality is looked up as the sound of that
    // button.
    const ButtonSound* sound = soundOf(arranged->instrument->leftHand, "ready", byId(*arranged, 4)->assignment->button);
    EXPECT_EQ(sound->role, Role::Major);
    // lock note 4 on its major chord, then write "m" over it: the label decides again
    ProjectPtr locked = setFinger(arranged, {4}, 2);
    // The spaces around "m" are there to be trimmed. The tick is that of note 4, so the new label
    // applies from that note and the "M" at 0 stays in front of it.
    ProjectPtr minor = setLabel(locked, 1440, Hand::L, std::string(" m "));
    EXPECT_EQ(minor->labels->back().text, "m");
    EXPECT_EQ(minor->singleNoteChords, true);
    sound = soundOf(minor->instrument->leftHand, "ready", byId(*minor, 4)->assignment->button);
    // The locked major button gives way here: a lock holds through other edits, but not against a
    // new label over the note.
    EXPECT_EQ(sound->role, Role::Minor);
    // a right-hand label changes only the labels
    ProjectPtr right = setLabel(arranged, 0, Hand::R, std::string("rit."));
    EXPECT_EQ(right->notes, arranged->notes);
    // The "rit." and the "M" share tick 0 but belong to different hands. Removing the right-hand
    // label must leave the left-hand one, hence a count of 1.
    EXPECT_EQ(setLabel(right, 0, Hand::R, std::nullopt)->labels->size(), 1u);
}

// A bass line that climbs to G3 and A3 under written-out chords: chord labels
// derived at import must not make the next, unrelated edit read those basses
// as single-note chords.
TEST(Editing, DerivedLabelsKeepTheLeftHandAsImported) {
    testing::PieceBuilder b(kButtonAccordionB);
    // The line rises to 55 and 57, high enough to be mistaken for single-note chords once labels
    // exist. It is repeated for six bars in eighths of 240 ticks.
    const int line[] = {48, 52, 55, 57, 55, 52, 48, 43};
    for (int bar = 0; bar < 6; ++bar)
        for (int beat = 0; beat < 8; ++beat) b.add(bar * testing::kBar + beat * 240, 240, line[beat]).hand = Hand::L;
    // Three left-hand notes start together here, which gives deriveChordLabels a written-out chord
    // to label.
    for (int pitch : {48, 52, 55}) b.add(6 * testing::kBar, testing::kQuarter, pitch).hand = Hand::L;
    const int melody = b.add(0, 960, 72).id;
    Project piece = b.build();
    // The order matters: arranging comes first, so the left hand is read while there are no
    // labels, and the labels derived afterwards must not change that reading.
    ProjectPtr imported = deriveChordLabels(arrange(std::make_shared<const Project>(piece)));
    ASSERT_FALSE(imported->labels.empty()) << "the written-out chord is labelled";
    EXPECT_EQ(imported->singleNoteChords, false) << "the import read the left hand without labels";

    ProjectPtr edited = setFinger(imported, {melody}, 3);
    // This makes sure the edit really took place; if the same project came back, the comparison
    // below would prove nothing.
    ASSERT_NE(edited, imported);
    // Comparing by index works because setting a finger neither adds, removes nor moves notes.
    for (std::size_t i = 0; i < imported->notes.size(); ++i) {
        if (imported->notes[i].hand == Hand::L) {
            EXPECT_EQ(edited->notes[i].assignment, imported->notes[i].assignment) << "note " << imported->notes[i].id;
        }
    }
}

// One contract for every operation: nothing to do gives back the very same
// project, so the editor records no empty undo step and nothing re-arranges.
TEST(Editing, NothingChangedIsTheSameProject) {
    // The project gets an expression curve and score info first, so the cases that set these again
    // have existing values to match.
    ProjectPtr p = setExpression(arrangedSong(), {{0, 0.67, CurveShape::Step}, {960, 0.8, CurveShape::Linear}});
    p = applyScoreInfo(p, scoreInfoOf(*p, "en"));
    const int id = firstNoteOf(*p, Hand::R);
    const Note& note = *byId(*p, id);
    // An id far above those in the song, so operations given it find no note.
    const std::vector<int> none{9999};
    std::vector<ExpressionEdit> curve;
    // The curve is read back from the project, so setting it again passes exactly the values
    // already stored.
    for (const ExpressionPoint& e : p->expression.get())
        curve.push_back({static_cast<double>(e.tick), e.value, e.shape});
    std::map<std::string, SourceHand> hands = p->sourceHands;
    struct Case {
        const char* name;
        std::function<ProjectPtr(const ProjectPtr&)> op;
    };
    // The cases rely on the state of id: a right-hand note, arranged but neither locked nor
    // bracketed. So giving it the right hand, releasing it or taking its bracket off has no
    // effect. The lambdas capture the locals by reference, which is fine as they run within this
    // test.
    const Case cases[] = {
        {"setHand on no note", [&](auto& q) { return setHand(q, none, Hand::L); }},
        {"setHand to the hand it has", [&](auto& q) { return setHand(q, {id}, Hand::R); }},
        {"setSkipped on no note", [&](auto& q) { return setSkipped(q, none, true); }},
        {"setLeftSystem to the one in force",
         [&](auto& q) { return setLeftSystem(q, q->leftSystem.value_or(LeftSystem::Auto)); }},
        {"switchBarMode before bar 1", [&](auto& q) { return switchBarMode(q, 0); }},
        {"applySourceHands unchanged", [&](auto& q) { return applySourceHands(q, hands); }},
        {"moveNotes by nothing", [&](auto& q) { return moveNotes(q, {id}, 0, 0); }},
        {"moveNotes of no note", [&](auto& q) { return moveNotes(q, none, 240, 1); }},
        {"changeLength by nothing", [&](auto& q) { return changeLength(q, {id}, 0); }},
        {"deleteNotes of no note", [&](auto& q) { return deleteNotes(q, none); }},
        {"setFinger on no note", [&](auto& q) { return setFinger(q, none, 2); }},
        {"releaseNotes of a free note", [&](auto& q) { return releaseNotes(q, {id}); }},
        {"setBracket off a played note", [&](auto& q) { return setBracket(q, {id}, false); }},
        {"setFingeringPreferences unchanged", [&](auto& q) { return setFingeringPreferences(q, {}); }},
        {"switchInstrument to its own", [&](auto& q) { return switchInstrument(q, q->instrument); }},
        {"rearrange an arranged piece", [&](auto& q) { return rearrange(q); }},
        {"foldOrnament of no group", [&](auto& q) { return foldOrnament(q, "no-such-group", true); }},
        {"setLabel removing no label", [&](auto& q) { return setLabel(q, 5, Hand::R, std::nullopt); }},
        {"toggleArticulation of nothing", [&](auto& q) { return toggleArticulation(q, {}, Articulation::Accent); }},
        {"toggleSlur of one note", [&](auto& q) { return toggleSlur(q, {id}); }},
        {"respell nothing", [&](auto& q) { return respell(q, {}); }},
        {"setBellows removing none", [&](auto& q) { return setBellows(q, 7, std::nullopt); }},
        {"setExpression to the same curve", [&](auto& q) { return setExpression(q, curve); }},
        {"setRegisterFromBar removing none", [&](auto& q) { return setRegisterFromBar(q, Hand::R, 7, std::nullopt); }},
        {"applyScoreInfo unchanged", [&](auto& q) { return applyScoreInfo(q, scoreInfoOf(*q, "en")); }},
        {"clearDynamics where there are none", [&](auto& q) { return clearDynamics(q, 0, note.end()); }},
        {"setChordNotes unchanged", [&](auto& q) { return setChordNotes(q, q->chordNotes); }},
    };
    // The comparison is between pointers on purpose: an equal copy would still count as a new
    // project and so as an undo step.
    for (const Case& c : cases) EXPECT_TRUE(c.op(p) == p) << c.name;
    // And a real change is a new project.
    EXPECT_TRUE(setFinger(p, {id}, note.assignment->finger == 1 ? 2 : 1) != p);
}

}  // namespace
}  // namespace plivora
