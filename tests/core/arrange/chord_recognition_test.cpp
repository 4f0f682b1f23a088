#include <gtest/gtest.h>

#include "arrange/chord_recognition.h"
#include "arrange/stradella.h"
#include "core/arrange/work_notes.h"
#include "instrument/generators.h"
#include "instrument/instrument.h"

namespace plivora {
namespace {

using testing::idOf;

PitchClassSet classes(std::initializer_list<int> list) { return pitchClassSetOf(std::vector<int>(list)); }

TEST(ChordRecognition, ExactChordNamesSetsByTheTable) {
    struct Case {
        PitchClassSet set;
        std::optional<ChordMatch> expected;
    };
    const Case cases[] = {
        {classes({0, 4, 7}), ChordMatch{Role::Major, 0}},
        {classes({9, 0, 4}), ChordMatch{Role::Minor, 9}},
        {classes({0, 4, 10}), ChordMatch{Role::Seventh, 0}},
        {classes({0, 3, 9}), ChordMatch{Role::Diminished, 0}},
        {classes({0, 4, 7, 10}), ChordMatch{Role::Seventh, 0}},
        {classes({0, 3, 6, 9}), ChordMatch{Role::Diminished, 0}},
        {classes({0, 3, 6}), ChordMatch{Role::Diminished, 3}},  // row 4 on E♭ before row 7 on C
        {classes({0, 4}), ChordMatch{Role::Major, 0}},
        {classes({4, 7}), ChordMatch{Role::Minor, 4}},
        {classes({0, 2}), std::nullopt},
        {classes({0, 7}), std::nullopt},
        {classes({0}), std::nullopt},
        {classes({0, 2, 4, 7, 9}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(exactChord(c.set), c.expected) << c.set;
}

TEST(ChordRecognition, LooseAndReducedChords) {
    struct Case {
        PitchClassSet set;
        int bass;
        std::optional<ChordKeep> loose;
        std::optional<ChordKeep> reduced;
    };
    const Case cases[] = {
        // A triad with one foreign class keeps the triad.
        {classes({0, 2, 4, 7}), 0, ChordKeep{{Role::Major, 0}, classes({0, 4, 7})},
         ChordKeep{{Role::Major, 0}, classes({0, 4, 7})}},
        {classes({0, 4, 6, 9}), 0, ChordKeep{{Role::Minor, 9}, classes({9, 0, 4})},
         ChordKeep{{Role::Minor, 9}, classes({9, 0, 4})}},
        // The bass's root is tried first.
        {classes({2, 6, 9, 0}), 2, ChordKeep{{Role::Major, 2}, classes({2, 6, 9})},
         ChordKeep{{Role::Major, 2}, classes({2, 6, 9})}},
        {classes({0, 2, 4, 6}), 0, ChordKeep{{Role::Seventh, 2}, classes({2, 6, 0})},
         ChordKeep{{Role::Seventh, 2}, classes({2, 6, 0})}},
        // Two classes: too few for "loose"; "reduced" takes the chord sharing both, the bass's root on ties.
        {classes({0, 7}), 0, std::nullopt, ChordKeep{{Role::Major, 0}, classes({0, 7})}},
        {classes({4, 7}), 4, std::nullopt, ChordKeep{{Role::Minor, 4}, classes({4, 7})}},
        {classes({4, 7}), 7, std::nullopt, ChordKeep{{Role::Diminished, 7}, classes({4, 7})}},
        {classes({0}), 0, std::nullopt, std::nullopt},
        // Two foreign classes: no loose fit; reduced keeps the best three.
        {classes({0, 1, 4, 7, 8}), 0, std::nullopt, ChordKeep{{Role::Major, 0}, classes({0, 4, 7})}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(looseChord(c.set, c.bass), c.loose) << c.set << " bass " << c.bass;
        EXPECT_EQ(reducedChord(c.set, c.bass), c.reduced) << c.set << " bass " << c.bass;
    }
}

TEST(ChordRecognition, RecognisesBassesAndChordsOnTheStradella) {
    auto instrument = builtInInstrument(kButtonAccordionB);
    const Keyboard& left = instrument->leftHand;
    struct Case {
        std::vector<int> pitches;
        std::vector<std::string> buttons;  // ascending pitch order
        FitLevel level;
    };
    const std::string bassC = "L-r 2-c 11", majorC = "L-r 3-c 11", minorE = "L-r 4-c 7", minorA = "L-r 4-c 8";
    const Case cases[] = {
        // Lowest below E3: bass plus chord first; {E, G} is a minor third.
        {{36, 52, 55}, {bassC, minorE, minorE}, FitLevel::Exact},
        {{48, 52, 55}, {bassC, minorE, minorE}, FitLevel::Exact},
        // From E3 up: the chord alone first.
        {{52, 55, 60}, {majorC, majorC, majorC}, FitLevel::Exact},
        // One upper class fits nothing until "reduced" reads C major from {C, G}.
        {{36, 55}, {majorC, majorC}, FitLevel::Reduced},
        // A minor plus a foreign F♯ over the bass C.
        {{36, 48, 52, 54, 57}, {bassC, minorA, minorA, "-", minorA}, FitLevel::Loose},
        // A doubled bass.
        {{36, 48}, {bassC, bassC}, FitLevel::Exact},
        // {C, D} reads as part of D7 at the reduced level.
        {{36, 37, 38}, {"L-r 5-c 9", "-", "L-r 5-c 9"}, FitLevel::Reduced},
        // No chord holds a semitone: the lowest note alone on its bass.
        {{36, 37}, {bassC, "-"}, FitLevel::Reduced},
    };
    for (const Case& c : cases) {
        auto fit = recogniseChord(left, "ready", c.pitches, FitLevel::Reduced);
        ASSERT_TRUE(fit) << c.pitches.front();
        std::vector<std::string> ids;
        for (int b : fit->buttons) ids.push_back(idOf(left, b));
        EXPECT_EQ(ids, c.buttons) << c.pitches.front() << " " << c.pitches.back();
        EXPECT_EQ(fit->level, c.level) << c.pitches.front();
    }
    // Capped levels fail where only a laxer level fits.
    EXPECT_FALSE(recogniseChord(left, "ready", {36, 55}, FitLevel::Loose));
    EXPECT_TRUE(recogniseChord(left, "ready", {36, 48, 52, 54, 57}, FitLevel::Loose));
    EXPECT_FALSE(recogniseChord(left, "ready", {36, 48, 52, 54, 57}, FitLevel::Exact));
    // Free bass has no chord buttons; its rows 1 and 2 still play basses.
    EXPECT_FALSE(recogniseChord(left, "selective", {52, 55, 60}, FitLevel::Exact));
    EXPECT_TRUE(recogniseChord(left, "selective", {36, 48}, FitLevel::Exact));

    // One arrangement's memory answers as recogniseChord does, whichever
    // level, mode or note order asks after the same pitches.
    struct Query {
        std::string_view mode;
        std::vector<int> pitches;
        FitLevel level;
    };
    const Query queries[] = {
        {"ready", {36, 55}, FitLevel::Reduced},           {"ready", {55, 36}, FitLevel::Loose},
        {"ready", {57, 36, 52, 54, 48}, FitLevel::Exact}, {"ready", {36, 48, 52, 54, 57}, FitLevel::Loose},
        {"selective", {52, 55, 60}, FitLevel::Exact},     {"ready", {60, 52, 55}, FitLevel::Exact},
        {"selective", {48, 36}, FitLevel::Exact},         {"ready", {36, 55}, FitLevel::Reduced},
    };
    ChordFits fits(left);
    for (const Query& q : queries)
        EXPECT_EQ(fits(q.mode, q.pitches, q.level), recogniseChord(left, q.mode, q.pitches, q.level))
            << q.mode << " " << q.pitches.front() << " level " << static_cast<int>(q.level);
}

TEST(ChordRecognition, ChordLabelRoles) {
    struct Case {
        const char* text;
        std::optional<Role> role;
    };
    const Case cases[] = {
        {"M", Role::Major},         {"maj", Role::Major},     {"MAJ.", Role::Major},    {" Maj ", Role::Major},
        {"m", Role::Minor},         {"min", Role::Minor},     {"Min.", Role::Minor},    {"7", Role::Seventh},
        {"7.", Role::Seventh},      {"d", Role::Diminished},  {"D", Role::Diminished},  {"dim", Role::Diminished},
        {"DIM.", Role::Diminished}, {"зм", Role::Diminished}, {"ЗМ", Role::Diminished}, {"°", Role::Diminished},
        {"o", Role::Diminished},    {"O", Role::Diminished},  {"", std::nullopt},       {"7..", std::nullopt},
        {"Cm", std::nullopt},       {"maj7", std::nullopt},   {"mf", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(chordLabelRole(c.text), c.role) << c.text;
}

// A Stradella of three columns (C, F, B♭) lacks most basses.
Keyboard smallStradella() {
    StradellaParams params = buttonStradellaParams();
    params.columns = 3;
    params.firstRoot = 0;
    return converterKeyboard(stradellaKeyboard(params), BassSystem::B);
}

TEST(AssignStradella, FitsReducesAndReports) {
    auto instrument = builtInInstrument(kButtonAccordionB);
    const Keyboard& left = instrument->leftHand;
    {
        // A loose fit: the foreign class is left out and reported.
        auto notes =
            testing::workNotes({{0, 960, 57}, {0, 960, 36}, {0, 960, 54}, {0, 960, 52}, {0, 960, 48}}, Hand::L);
        std::vector<Issue> issues;
        assignStradella(left, "ready", notes, testing::allOf(notes), issues);
        EXPECT_EQ(testing::buttonsOf(left, notes),
                  (std::vector<std::string>{"L-r 4-c 8", "L-r 2-c 11", "-", "L-r 4-c 8", "L-r 4-c 8"}));
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0], (Issue{"reduced", IssueLevel::Warning, {3}}));
    }
    {
        // A locked note keeps its button and takes no part in the recognition.
        auto notes = testing::workNotes({{0, 960, 36}, {0, 960, 61}}, Hand::L);
        notes[1].assigned = notes[1].locked = true;
        notes[1].button = testing::indexOf(left, "L-r 1-c 0");
        std::vector<Issue> issues;
        assignStradella(left, "ready", notes, testing::allOf(notes), issues);
        EXPECT_EQ(testing::buttonsOf(left, notes), (std::vector<std::string>{"L-r 2-c 11", "L-r 1-c 0"}));
        EXPECT_TRUE(issues.empty());
    }
    {
        // No bass of that class and no chord: "no-chord" for every unlocked note.
        Keyboard small = smallStradella();
        auto notes = testing::workNotes({{0, 960, 40}}, Hand::L);
        std::vector<Issue> issues;
        assignStradella(small, "ready", notes, testing::allOf(notes), issues);
        EXPECT_FALSE(notes[0].assigned);
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0], (Issue{"no-chord", IssueLevel::Error, {1}}));
    }
}

TEST(SettleStradellaColumns, TakesTheCopyNearestTheHand) {
    auto instrument = builtInInstrument(kButtonAccordionB);
    const Keyboard& left = instrument->leftHand;
    ModeTimeline timeline(left, {});
    // F exists at columns 0 and 12, B♭ at 1 and 13, E at 7 and 19. From the
    // middle, F goes to 12; then B♭ next to it at 13; E then weighs 19 (6 away,
    // 9.5 from the middle: 10.75) against 7 (6 away, 2.5 from the middle: 7.25).
    auto notes = testing::workNotes({{0, 960, 41}, {960, 960, 46}, {1920, 960, 40}}, Hand::L);
    for (auto& n : notes) {
        auto fit = recogniseChord(left, "ready", {n.pitch}, FitLevel::Reduced);
        n.assign(fit->buttons[0]);
    }
    notes[0].button = testing::indexOf(left, "L-r 2-c 0");  // the far copy of F
    std::vector<NoteGroup> groups{{0}, {1}, {2}};
    settleStradellaColumns(left, timeline, notes, groups);
    EXPECT_EQ(testing::buttonsOf(left, notes), (std::vector<std::string>{"L-r 2-c 12", "L-r 2-c 13", "L-r 2-c 7"}));

    // A locked copy stays and moves the hand there.
    notes[0].button = testing::indexOf(left, "L-r 2-c 0");
    notes[0].locked = true;
    settleStradellaColumns(left, timeline, notes, groups);
    EXPECT_EQ(testing::buttonsOf(left, notes), (std::vector<std::string>{"L-r 2-c 0", "L-r 2-c 1", "L-r 2-c 7"}));
}

}  // namespace
}  // namespace plivora
