/*
 * Checks the reading of left-hand notes as single-note chords, where one written note stands for a
 * whole chord and a label gives its quality. The tests follow the steps in order:
 * singleNoteChordsOn decides whether a project is written that way, SingleNoteChordReader tells
 * chord notes from basses and finds the quality for a tick, and assignSingleNoteChords turns both
 * into Stradella buttons. The last test runs all of it through arrange.
 */
#include <gtest/gtest.h>

#include "arrange/arranger.h"
#include "arrange/hands.h"
#include "arrange/single_note_chords.h"
#include "core/arrange/generated_projects.h"
#include "core/arrange/work_notes.h"
#include "instrument/generators.h"

namespace plivora {
namespace {

using testing::kBar;
using testing::kQuarter;
using testing::PieceBuilder;

Note& left(PieceBuilder& b, Tick tick, int pitch, Tick dur = kQuarter) {
    Note& n = b.add(tick, dur, pitch);
    // The preset hand keeps the note on the left whatever its pitch, so notes such as 60 can be
    // tested as chords too.
    n.hand = Hand::L;
    return n;
}

TEST(SingleNoteChords, Detection) {
    struct Case {
        const char* what;
        std::function<void(PieceBuilder&)> fill;
        bool on;
    };
    const Case cases[] = {
        {"bass and chord notes under a label",
         [](PieceBuilder& b) {
             b.label(0, "M");
             left(b, 0, 36);
             left(b, kQuarter, 55);
         },
         true},
        {"no label",
         [](PieceBuilder& b) {
             left(b, 0, 36);
             left(b, kQuarter, 55);
         },
         false},
        {"a right-hand label only",
         [](PieceBuilder& b) {
             // This is a copy of the list; the project sees the new label only once the list is
             // assigned back.
             auto labels = b.project().labels.get();
             labels.push_back({0, Hand::R, "M"});
             b.project().labels = labels;
             left(b, 0, 36);
             left(b, kQuarter, 55);
         },
         false},
        {"a label that names no chord",
         [](PieceBuilder& b) {
             b.label(0, "rit.");
             left(b, 0, 36);
             left(b, kQuarter, 55);
         },
         false},
        {"every single note below E3",
         [](PieceBuilder& b) {
             b.label(0, "M");
             left(b, 0, 36);
             left(b, kQuarter, 51);
         },
         false},
        {"one written-out triad in 21 groups (under 5 %)",
         [](PieceBuilder& b) {
             b.label(0, "M");
             // Twenty single notes and one triad make 21 groups, and 1 / 21 is about 4.8 %. The
             // next case has one single note less: 1 / 20 is exactly 5 %, which already turns the
             // reading off.
             for (int k = 0; k < 20; ++k) left(b, k * kQuarter, 55);
             for (int p : {48, 52, 55}) left(b, 20 * kQuarter, p);
         },
         true},
        {"one triad in 20 groups (5 %)",
         [](PieceBuilder& b) {
             b.label(0, "M");
             for (int k = 0; k < 19; ++k) left(b, k * kQuarter, 55);
             for (int p : {48, 52, 55}) left(b, 19 * kQuarter, p);
         },
         false},
        {"ghost and skipped notes do not count",
         [](PieceBuilder& b) {
             b.label(0, "M");
             left(b, 0, 36);
             // Without this note and the ghost only the bass 36 is left, which alone is no sign of
             // single-note chords.
             left(b, kQuarter, 55).skipped = true;
             left(b, 2 * kQuarter, 55).ghost = true;
         },
         false},
    };
    for (const Case& c : cases) {
        PieceBuilder b(kButtonAccordionB);
        c.fill(b);
        Project p = b.build();
        EXPECT_EQ(singleNoteChordsOn(p), c.on) << c.what;
        // Both overloads must agree, whether the caller passes prepared notes or leaves that to
        // the function.
        EXPECT_EQ(singleNoteChordsOn(p, prepareNotes(p)), c.on) << c.what;
        // A value set in the project beats detection in both directions, so the opposite of the
        // detected answer must come back.
        p.singleNoteChords = !c.on;
        EXPECT_EQ(singleNoteChordsOn(p), !c.on) << c.what;
    }
}

// Keeps a project together with the notes and bars made from it. The project must stay the first
// member: members are initialized in the order of declaration, and the other two read the member,
// since the parameter has been moved from by then.
struct Reading {
    Project project;
    std::vector<WorkNote> notes;
    BarIndex bars;
    explicit Reading(Project p)
        : project(std::move(p)), notes(prepareNotes(project)), bars(project.ppq, project.timeSignatures.get()) {}
    SingleNoteChordReader reader() const { return SingleNoteChordReader(project, notes, bars); }
};

TEST(SingleNoteChords, WhichNotesAreChords) {
    PieceBuilder b(kButtonAccordionB);
    // Pitches from 52 to 54 are the doubtful ones, for which the beat and the other notes of the
    // bar decide; 55 and up or below 52 the pitch settles it alone. The numbers are indices in the
    // order of adding, not of time.
    left(b, kQuarter, 55);                       // 0: G3 and up: chord
    left(b, 0, 50);                              // 1: below E3: bass
    left(b, 2 * kQuarter, 53);                   // 2: on the (half-bar) beat: bass
    left(b, 3 * kQuarter, 53);                   // 3: off the beat, above the bar's lowest on-beat note (50): chord
    left(b, kBar, 54);                           // 4: bar 2 on the beat
    left(b, kBar + kQuarter, 53);                // 5: off the beat, below 54: bass
    left(b, 2 * kBar + kQuarter, 53);            // 6: bar 3 has no on-beat note: chord
    left(b, 3 * kBar, 53);                       // 7: on the beat, but with a low bass: chord
    // Ten ticks after note 7, so both fall into one group and this 40 is the low bass that makes
    // the 53 a chord.
    left(b, 3 * kBar + 10, 40);                  // 8
    left(b, 3 * kBar + 2 * kQuarter + 119, 53);  // 9: within 120 ticks of the half bar: on the beat, bass
    Reading r(b.build());
    auto reader = r.reader();
    std::vector<NoteGroup> groups = onsetGroups(r.notes, Hand::L);
    std::string kinds;
    for (const NoteGroup& g : groups)
        for (int n : g) kinds += reader.isChord(r.notes[static_cast<std::size_t>(n)], r.notes, g) ? 'C' : 'b';
    // In group order (by tick): 1, 0, 2, ...; 7 and 8 form one group.
    EXPECT_EQ(kinds, "bCbCbbCCbb");

    // In 3/4 only the bar's start is a beat.
    b.project().timeSignatures = std::vector<TimeSignature>{{0, 3, 4}};
    // Built from the changed project, while r keeps its own copy in 4/4 for the last two checks.
    // 1440 is the middle of a 3/4 bar, which gets no beat there.
    Reading waltz(b.build());
    EXPECT_TRUE(waltz.reader().onBeat(0));
    EXPECT_FALSE(waltz.reader().onBeat(1440));
    // The window is open at its edge: 119 ticks away from the half bar still counts as on the
    // beat, 120 does not.
    EXPECT_TRUE(r.reader().onBeat(1920 - 119));
    EXPECT_FALSE(r.reader().onBeat(1920 - 120));
}

TEST(SingleNoteChords, QualityFromTheLabels) {
    PieceBuilder b(kButtonAccordionB);
    b.label(kBar + kQuarter, "m");
    b.label(kBar + 3 * kQuarter, "7");
    b.label(3 * kBar + 2 * kQuarter, "зм");
    b.label(4 * kBar, "Fine");  // not a chord label
    Reading r(b.build());
    auto reader = r.reader();
    struct Case {
        Tick tick;
        std::optional<Role> role;
    };
    const Case cases[] = {
        {0, std::nullopt},                   // nothing yet
        {kBar, Role::Minor},                 // the first label of the bar
        {kBar + 2 * kQuarter, Role::Minor},  // the last at or before, in the bar
        {kBar + 3 * kQuarter, Role::Seventh},
        {2 * kBar, Role::Seventh},     // no label in the bar: the last before
        {3 * kBar, Role::Diminished},  // the bar's own label, though later
        {5 * kBar, Role::Diminished},
    };
    // A label in the bar comes before any earlier one: the last at or before the tick, or else the
    // bar's first. At 5 * kBar the bar has none, and "Fine" is passed over, so the label from bar
    // 4 still holds.
    for (const Case& c : cases) EXPECT_EQ(reader.quality(c.tick), c.role) << c.tick;
}

TEST(SingleNoteChords, AssignsChordButtonsOfTheLabelledQuality) {
    auto instrument = builtInInstrument(kButtonAccordionB);
    const Keyboard& keyboard = instrument->leftHand;
    PieceBuilder b(kButtonAccordionB);
    b.label(0, "m");
    left(b, 0, 36);         // bass C
    // No label stands at this tick, so the "m" at the start of the bar gives the quality, and the
    // note itself gives the root.
    left(b, kQuarter, 55);  // G minor
    left(b, kQuarter, 50);  // with it, a bass D
    Note& locked = left(b, 2 * kQuarter, 60);
    locked.assignment = Assignment{"L-r 1-c 0", 4, true};
    Reading r(b.build());
    auto reader = r.reader();
    std::vector<Issue> issues;
    for (const NoteGroup& g : onsetGroups(r.notes, Hand::L))
        assignSingleNoteChords(keyboard, "ready", r.notes, g, reader, issues);
    // Columns go down by one for each fifth up: C is 11, G is 10 and D is 9. Basses sit in row 2
    // here and the minor chord in row 4.
    EXPECT_EQ(testing::buttonsOf(keyboard, r.notes)[0], "L-r 2-c 11");
    EXPECT_EQ(testing::buttonsOf(keyboard, r.notes)[1], "L-r 4-c 10");
    EXPECT_EQ(testing::buttonsOf(keyboard, r.notes)[2], "L-r 2-c 9");
    // The locked 60 would read as a chord by its pitch, but the user's button stays.
    EXPECT_TRUE(r.notes[3].locked);
    EXPECT_TRUE(issues.empty());

    // Without a label: "no-chord-name". With a quality the keyboard lacks: "no-chord".
    PieceBuilder unnamed(kButtonAccordionB);
    left(unnamed, kQuarter, 55);
    Reading u(unnamed.build());
    issues.clear();
    // The group is written by hand: index 0 is the only note, and the issue names it by its id, 1.
    assignSingleNoteChords(keyboard, "ready", u.notes, {0}, u.reader(), issues);
    EXPECT_EQ(issues, (std::vector<Issue>{{"no-chord-name", IssueLevel::Error, {1}}}));

    StradellaParams params = buttonStradellaParams();
    params.columns = 3;  // C, F, B♭ only
    params.firstRoot = 0;
    Keyboard small = converterKeyboard(stradellaKeyboard(params), BassSystem::B);
    PieceBuilder named(kButtonAccordionB);
    named.label(0, "M");
    // The label gives the quality, but G is not among the three roots, so the chord has no button.
    left(named, kQuarter, 55);
    Reading n(named.build());
    issues.clear();
    assignSingleNoteChords(small, "ready", n.notes, {0}, n.reader(), issues);
    EXPECT_EQ(issues, (std::vector<Issue>{{"no-chord", IssueLevel::Error, {1}}}));
}

TEST(SingleNoteChords, ArrangingReadsOnlySmallGroupsAsSingleNoteChords) {
    PieceBuilder b(kPianoAccordion);
    b.label(0, "7");
    left(b, 0, 41);                                       // bass F
    left(b, kQuarter, 60);                                // C7
    // Three notes at once are taken as the chord they spell, E, G and C, so the "7" label does not
    // apply to them.
    for (int p : {52, 55, 60}) left(b, 2 * kQuarter, p);  // written out: C major
    Project p = b.build();
    p.singleNoteChords = true;  // too few notes to detect it
    Project arranged = arrange(p);
    // Stops here on failure, because the lambda below reads each note's assignment without
    // checking that there is one.
    ASSERT_TRUE(arranged.issues.empty());
    auto sound = [&](std::size_t i) {
        return soundOf(arranged.instrument->leftHand, "ready", arranged.notes[i].assignment->button);
    };
    EXPECT_EQ(sound(0)->role, Role::Bass);
    EXPECT_EQ(sound(1)->role, Role::Seventh);
    // Root 0 is C, taken from the written note 60.
    EXPECT_EQ(sound(1)->root, 0);
    for (std::size_t i : {2u, 3u, 4u}) EXPECT_EQ(sound(i)->role, Role::Major) << i;
}

}  // namespace
}  // namespace plivora
