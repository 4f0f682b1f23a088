/*
 * Checks the lookups a project answers by tick or id, the shared storage of copied lists, and the
 * arithmetic between ticks, bars and beats. Each test builds its own data, so none relies on
 * another having run. In the lists of changes an entry holds from its own tick until the next one,
 * which is why the cases sit on a boundary and one tick before it.
 */
#include <gtest/gtest.h>

#include "project/bars.h"
#include "project/project.h"

namespace plivora {
namespace {

Project emptyProject() {
    Project p;
    p.instrument = builtInInstrument(kButtonAccordionB);
    return p;
}

Note noteWithId(int id) {
    Note n;
    n.id = id;
    return n;
}

TEST(Project, LeftModeInForce) {
    Project p = emptyProject();
    EXPECT_EQ(leftModeAt(p, 0), "ready");
    p.leftMode = std::vector<LeftModeChange>{{960, "selective"}, {3840, "ready"}, {7680, "selective"}};
    struct Case {
        Tick tick;
        std::string mode;
    };
    const Case cases[] = {{0, "ready"},        {959, "ready"},  {960, "selective"},
                          {3839, "selective"}, {3840, "ready"}, {100000, "selective"}};
    for (const Case& c : cases) EXPECT_EQ(leftModeAt(p, c.tick), c.mode) << c.tick;
    // With neither an instrument nor changes there is no mode to fall back on, so the result is
    // empty.
    Project none;
    EXPECT_EQ(leftModeAt(none, 0), "");
}

TEST(Project, NextNoteId) {
    Project p = emptyProject();
    EXPECT_EQ(nextNoteId(p), 1);
    // The larger id comes first, so 8 shows that the next id is the highest plus one, not the last
    // note's id or the count plus one.
    p.notes = NoteList({noteWithId(7), noteWithId(3)});
    EXPECT_EQ(nextNoteId(p), 8);
    EXPECT_EQ(indexOfNote(p, 3), 1u);
    EXPECT_EQ(indexOfNote(p, 4), std::nullopt);
}

TEST(Project, RegisterInForce) {
    Project p = emptyProject();
    EXPECT_EQ(registerInForce(p, Hand::R, 0).id, "clarinet");
    EXPECT_EQ(registerInForce(p, Hand::L, 0).id, "full");
    // The first list is the right hand's, the second the left's; each hand is looked up in its own
    // list.
    p.registers = RegisterChanges{{{960, "oboe"}, {1920, "vanished"}}, {{0, "deep"}}};
    EXPECT_EQ(registerInForce(p, Hand::R, 959).id, "clarinet");
    EXPECT_EQ(registerInForce(p, Hand::R, 960).id, "oboe");
    EXPECT_EQ(registerInForce(p, Hand::R, 5000).id, "clarinet");  // unknown id: the first register
    EXPECT_EQ(registerInForce(p, Hand::L, 5000).id, "deep");
}

TEST(Project, CopiesShareTheirLists) {
    Project a = emptyProject();
    a.notes = NoteList({noteWithId(1)});
    a.tempo = std::vector<TempoPoint>{{0, 100}};
    Project b = a;
    EXPECT_TRUE(b.tempo.sharesWith(a.tempo));
    EXPECT_TRUE(b.notes.sharesStorageAt(a.notes, 0));
    EXPECT_EQ(a, b);
    // mut() gives b a list of its own before the write, so a keeps 100; until then both share
    // storage.
    b.tempo.mut()[0].bpm = 90;
    EXPECT_EQ(a.tempo[0].bpm, 100);
    EXPECT_FALSE(a == b);
}

TEST(Project, SourceKeys) {
    SourceRef midi;
    midi.track = 2;
    midi.channel = 9;
    SourceRef notated;
    notated.part = "P1";
    notated.staff = 2;
    notated.voice = 3;
    SourceRef bare;
    // The track alone makes the first key, so channel 9 leaves no trace in it; voice 3 is likewise
    // absent from the second.
    EXPECT_EQ(sourceKey(midi), "track:2");
    EXPECT_EQ(sourceKey(notated), "part:P1|staff:2");
    EXPECT_EQ(sourceKey(bare), "part:|staff:1");
}

TEST(Bars, BarAndBeatOfATick) {
    const std::vector<TimeSignature> common;  // empty: one 4/4 at tick 0
    // 3/4 from 0; 6/8 at 3360 cuts bar 2 short after a half note; 2/2 from 6240
    const std::vector<TimeSignature> changing{{0, 3, 4}, {3360, 6, 8}, {6240, 2, 2}};
    struct Case {
        const std::vector<TimeSignature>* sigs;
        Tick tick;
        BarBeat expected;
    };
    // With 960 ticks to a quarter a 6/8 beat is 480: tick 3840 lies (3840 - 3360) / 480 = 1 whole
    // beat into bar 3, hence beat 2.
    const Case cases[] = {
        {&common, 0, {1, 1}},      {&common, 959, {1, 1}},    {&common, 960, {1, 2}},     {&common, 3840, {2, 1}},
        {&changing, 2879, {1, 3}}, {&changing, 2880, {2, 1}}, {&changing, 3359, {2, 1}},  // bar 2 closed early at 3360
        {&changing, 3360, {3, 1}}, {&changing, 3840, {3, 2}}, {&changing, 6239, {3, 6}},  // 6/8: 480-tick beats
        {&changing, 6240, {4, 1}}, {&changing, 8160, {4, 2}}, {&changing, 10080, {5, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(barBeatOf(c.tick, 960, *c.sigs), c.expected) << c.tick;
}

TEST(Bars, BarStartTicks) {
    const std::vector<TimeSignature> changing{{0, 3, 4}, {3360, 6, 8}, {6240, 2, 2}};
    struct Case {
        Tick bar;
        Tick tick;
    };
    // Bar 10 lies six 2/2 bars of 3840 ticks after bar 4: 6240 + 23040 = 29280.
    const Case cases[] = {{1, 0}, {2, 2880}, {3, 3360}, {4, 6240}, {5, 10080}, {10, 6240 + 6 * 3840}};
    for (const Case& c : cases) EXPECT_EQ(barStartTick(c.bar, 960, changing), c.tick) << c.bar;
    EXPECT_EQ(barStartTick(3, 960, {}), 7680);
    // bar and start agree
    for (Tick bar = 1; bar < 12; ++bar)
        EXPECT_EQ(barBeatOf(barStartTick(bar, 960, changing), 960, changing), (BarBeat{bar, 1}));
    // damaged signatures never divide by zero
    const std::vector<TimeSignature> broken{{0, 0, 0}};
    // A 0/0 signature is counted like 4/4, so bar 2 begins at 3840.
    EXPECT_EQ(barBeatOf(100, 960, broken), (BarBeat{1, 1}));
    EXPECT_EQ(barStartTick(2, 960, broken), 3840);
}

}  // namespace
}  // namespace plivora
