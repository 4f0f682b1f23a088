/*
 * Turns projects into player documents and checks both the result and its validation.
 * buildPlayerDocument gathers assigned notes on one button at one tick into a press, shortens a
 * press whose button is pressed again too soon, and leaves out unassigned notes;
 * validatePlayerDocument reports faults as codes, tied to an event id where one applies. Since
 * building already removes overlaps and stores the real sounds of buttons, some faults have to be
 * put into a copy of the finished document by hand.
 */
#include <gtest/gtest.h>

#include "player/player_document.h"

namespace plivora {
namespace {

// Collects notes and hands them to the project when build() is called. A change made to them after
// that has no effect until the next build.
struct Fixture {
    Project project;
    std::vector<Note> notes;

    explicit Fixture(std::string_view instrument = kButtonAccordionB) {
        project.instrument = builtInInstrument(instrument);
        project.tempo = std::vector<TempoPoint>{{0, 120}};
        project.timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
        project.expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
    }
    // Ids count up from 1 in the order of the calls, and the tests refer to notes by them. The
    // reference points into the vector, so it must be used before the next add(), which may move
    // the notes. Without a button the finger is ignored and the note stays unassigned.
    Note& add(Hand hand, Tick tick, Tick dur, int pitch, std::optional<std::string> button,
              std::optional<int> finger = 2) {
        Note n;
        n.id = static_cast<int>(notes.size()) + 1;
        n.tick = tick;
        n.dur = dur;
        n.pitch = pitch;
        n.hand = hand;
        if (button) n.assignment = Assignment{*button, finger, false};
        notes.push_back(n);
        return notes.back();
    }
    BuiltPlayerDocument build() {
        project.notes = NoteList(notes);
        return buildPlayerDocument(project);
    }
};

// An issue of event 3 becomes bad-finger@3; one without an event is the bare code.
std::vector<std::string> codes(const std::vector<PlayerIssue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues) out.push_back(i.code + (i.eventId ? "@" + std::to_string(*i.eventId) : ""));
    return out;
}

TEST(PlayerDocument, MergesChordNotesIntoOnePress) {
    Fixture f;
    f.add(Hand::L, 0, 480, 60, "L-r 3-c 11", 2).articulations = {Articulation::Accent};
    f.add(Hand::L, 0, 960, 64, "L-r 3-c 11", 2).articulations = {Articulation::Staccato, Articulation::Accent};
    f.add(Hand::L, 0, 720, 67, "L-r 3-c 11", 2);
    f.add(Hand::R, 0, 480, 68, "R-r 1-c 9", 1);
    auto built = f.build();
    const auto& events = built.document.score.events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].hand, Hand::L);  // left before right at one tick
    EXPECT_EQ(events[0].id, 1);
    // The longest of 480, 960 and 720 ticks sets the length of the press.
    EXPECT_EQ(events[0].dur, 960);
    // These are the sounds of the button itself, not the notes 60, 64 and 67 that were written.
    EXPECT_EQ(events[0].pitches, (std::vector<int>{55, 60, 64}));
    EXPECT_EQ(events[0].articulations, (std::vector<Articulation>{Articulation::Accent, Articulation::Staccato}));
    EXPECT_FALSE(events[0].written);  // no chord is written as a single note
    EXPECT_EQ(built.document.manifest.lengthTicks, 960);
    EXPECT_EQ(built.document.score.leftMode, (std::vector<LeftModeChange>{{0, "ready"}}));
}

TEST(PlayerDocument, WrittenPitchesWhenChordsAreSingleNotes) {
    Fixture f;
    f.add(Hand::L, 0, 480, 60, "L-r 3-c 11");
    f.add(Hand::L, 0, 480, 64, "L-r 3-c 11");
    f.add(Hand::L, 0, 480, 67, "L-r 3-c 11");
    f.add(Hand::L, 960, 480, 62, "L-r 4-c 9");  // a D minor chord written as one note
    f.add(Hand::L, 1920, 480, 36, "L-r 2-c 11", 3);
    auto built = f.build();
    const auto& events = built.document.score.events;
    ASSERT_EQ(events.size(), 3u);
    // One chord written as a single note is enough to bring in the written pitches, and then the
    // full chord at tick 0 gets its own as well.
    EXPECT_EQ(events[0].written, (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(events[1].written, (std::vector<int>{62}));
    EXPECT_EQ(events[2].written, (std::vector<int>{36}));  // basses too, not only chords
}

TEST(PlayerDocument, RepressedButtonsAreReleasedFirst) {
    struct Case {
        Tick firstDur, secondTick, expected;
    };
    // A press must end 30 ticks before the next one on its button: 480 - 30 is 450. For a second
    // press at 20 that would be -10, so 1 tick is kept. A press ending at 400 is already 80 ticks
    // early and stays as it is.
    const Case cases[] = {{960, 480, 450}, {100, 20, 1}, {400, 480, 400}};
    for (const Case& c : cases) {
        Fixture f;
        f.add(Hand::R, 0, c.firstDur, 60, "R-r 3-c 7");
        f.add(Hand::R, c.secondTick, 480, 60, "R-r 3-c 7");
        auto built = f.build();
        EXPECT_EQ(built.document.score.events[0].dur, c.expected);
        EXPECT_TRUE(codes(built.issues).empty());  // no overlap is left for the checks
    }
}

TEST(PlayerDocument, SlursHintsAndUnassignedNotes) {
    Fixture f;
    f.add(Hand::R, 0, 480, 62, "R-r 2-c 7");
    f.add(Hand::R, 480, 480, 64, "R-r 1-c 8");
    f.add(Hand::R, 480, 480, 67, "R-r 1-c 8");    // same press as note 2
    f.add(Hand::R, 960, 4000, 70, std::nullopt);  // unassigned: not an event, no length
    Note& ghost = f.add(Hand::L, 0, 480, 43, std::nullopt);
    ghost.ghost = true;
    ghost.hand.reset();
    ghost.alter = -1;
    Note& skippedGhost = f.add(Hand::L, 0, 480, 45, std::nullopt);
    skippedGhost.ghost = true;
    skippedGhost.skipped = true;
    // Slurs are kept between presses: notes 2 and 3 share a press, so theirs would join it to
    // itself, and note 4 has no press. One slur remains.
    f.project.slurs = std::vector<Slur>{{1, 2}, {2, 3}, {1, 4}};
    auto built = f.build();
    const PlayerScore& s = built.document.score;
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.slurs, (std::vector<Slur>{{1, 2}}));
    // The ghost without a hand still gives a hint, here for the left hand, and the skipped one
    // gives none.
    EXPECT_EQ(s.hints, (std::vector<PlayerHint>{{Hand::L, 0, 43, -1}}));
    EXPECT_EQ(built.document.manifest.lengthTicks, 960);
}

TEST(PlayerDocument, LeftModeWithOneOrTwoModes) {
    Fixture two;
    EXPECT_EQ(two.build().document.score.leftMode, (std::vector<LeftModeChange>{{0, "ready"}}));
    Fixture one;
    // The instrument is copied before it is changed, since the original is held through a shared
    // pointer.
    auto single = std::make_shared<Instrument>(*one.project.instrument);
    std::vector<Mode> modes{single->leftHand.modes().front()};
    single->leftHand = Keyboard(single->leftHand.kind(), single->leftHand.fingers(), single->leftHand.rowFingers(),
                                single->leftHand.buttons(), modes);
    one.project.instrument = single;
    // With one mode there is nothing to switch, so no starting entry is written.
    EXPECT_TRUE(one.build().document.score.leftMode.empty());
}

TEST(PlayerDocument, ValidationFindsEachFault) {
    Fixture f;
    f.project.leftMode = std::vector<LeftModeChange>{{0, "ready"}, {1920, "selective"}, {3840, "bogus"}};
    f.project.registers = RegisterChanges{{{0, "oboe"}, {960, "theremin"}}, {}};
    f.add(Hand::R, 0, 960, 60, "R-r 3-c 7", std::nullopt);  // 1: missing finger (warning)
    f.add(Hand::R, 0, 960, 62, "R-r 2-c 7", 1);             // 2
    f.add(Hand::R, 0, 960, 64, "R-r 1-c 8", 9);             // 3: bad finger
    f.add(Hand::R, 0, 960, 65, "R-r 2-c 8", 1);             // 4: finger 1 holds two buttons
    f.add(Hand::R, 0, 960, 67, "R-r 1-c 9", 4);             // 5
    f.add(Hand::R, 0, 960, 69, "R-r 2-c 10", 5);            // 6: six buttons at once
    f.add(Hand::R, 960, 480, 60, "R-r 9-c 9", 1);           // 7: no such button
    f.add(Hand::L, 1920, 480, 36, "L-r 3-c 19", 2);         // 8: silent in free bass
    f.add(Hand::L, 1920, 480, 84, "L-r 3-c 0", 3);          // 9
    f.project.notes = NoteList(f.notes);
    auto built = buildPlayerDocument(f.project);
    // the player file stores what the button sounds; a changed sound is caught too
    PlayerDocument doc = built.document;
    // No two notes here share a button, so each has its own event and index 8 is note 9.
    doc.score.events[8].pitches = {51};
    std::vector<std::string> found = codes(validatePlayerDocument(doc));
    const std::vector<std::string> expected = {"unknown-mode",     "unknown-register",  "missing-finger@1",
                                               "bad-finger@3",     "finger-conflict@4", "too-many-buttons@6",
                                               "unknown-button@7", "silent-button@8",   "pitch-mismatch@9"};
    // The order counts too: faults of the mode and register lists come first, then those of the
    // events by id. The finger conflict and the sixth button are reported at the press that
    // completes them.
    EXPECT_EQ(found, expected);

    doc.score.events[1].tick = -5;
    doc.score.events[2].dur = 0;
    doc.score.tempo.clear();
    doc.score.ppq = 0;
    found = codes(validatePlayerDocument(doc));
    EXPECT_EQ(found[0], "bad-ppq");
    EXPECT_EQ(found[1], "missing-start");
    // Other faults are still in the document, so the place of these two in the list is left open.
    EXPECT_NE(std::find(found.begin(), found.end(), "unsorted@2"), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "bad-duration@3"), found.end());
}

TEST(PlayerDocument, ButtonOverlapInAForeignDocument) {
    Fixture f;
    f.add(Hand::R, 0, 960, 60, "R-r 3-c 7", 2);
    f.add(Hand::R, 480, 480, 60, "R-r 3-c 7", 3);
    // Building cuts the first press to 450 ticks, so the overlap has to be restored in the copy.
    auto built = f.build();
    PlayerDocument doc = built.document;
    doc.score.events[0].dur = 960;  // as a document from elsewhere might hold it
    EXPECT_EQ(codes(validatePlayerDocument(doc)), (std::vector<std::string>{"button-overlap@2"}));
}

}  // namespace
}  // namespace plivora
