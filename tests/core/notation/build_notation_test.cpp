#include <gtest/gtest.h>

#include <algorithm>

#include "notation/note_values.h"
#include "notation_fixture.h"

namespace plivora {
namespace {

using namespace testing;

std::vector<Bar> bars(std::vector<TimeSignature> metres, Tick end) { return buildBars(metres, kPpq, end); }

TEST(BuildBars, AtMetreChanges) {
    struct Case {
        std::vector<TimeSignature> metres;
        Tick end;
        std::vector<Bar> bars;
    };
    const Case cases[] = {
        {{}, 0, {{0, 3840, 4, 4}}},              // no signature, no notes: one 4/4 bar
        {{{0, 3, 4}}, 2880, {{0, 2880, 3, 4}}},  // ends exactly at a barline
        {{{0, 3, 4}}, 2881, {{0, 2880, 3, 4}, {2880, 5760, 3, 4}}},
        // A change inside a bar closes it early; the new metre starts its own bars.
        {{{0, 4, 4}, {1920, 3, 4}}, 4000, {{0, 1920, 4, 4}, {1920, 4800, 3, 4}}},
        // Every signature gives a bar, even one past the notes.
        {{{0, 2, 4}, {1920, 6, 8}}, 100, {{0, 1920, 2, 4}, {1920, 4800, 6, 8}}},
        // A first signature after tick 0 is in force from tick 0.
        {{{960, 2, 4}}, 2000, {{0, 960, 2, 4}, {960, 2880, 2, 4}}},
        {{{0, 7, 16}}, 1700, {{0, 1680, 7, 16}, {1680, 3360, 7, 16}}},
        {{{0, 1, 1}}, 3841, {{0, 3840, 1, 1}, {3840, 7680, 1, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(bars(c.metres, c.end), c.bars);
}

TEST(BuildBars, AFarTickNeverMakesEndlessBars) {
    std::vector<Bar> far = bars({{0, 4, 4}}, Tick{1} << 53);
    EXPECT_EQ(far.size(), static_cast<std::size_t>(kMaxNotationWholes));
    std::vector<Bar> tiny = buildBars({{0, 1, 1 << 30}}, 1, Tick{1} << 40);  // one-tick bars
    EXPECT_EQ(tiny.size(), static_cast<std::size_t>(kMaxNotationWholes));
}

TEST(SplitIntoValues, WorkedExamples) {
    struct Case {
        Tick start, end, barStart, barEnd;
        bool rest;
        std::vector<ValuePiece> pieces;
    };
    const Case cases[] = {
        {0, 2880, 0, 2880, false, {{0, 2880, 2, 1}}},                      // 3/4 bar: a dotted half
        {0, 1920, 0, 1920, false, {{0, 1920, 2, 0}}},                      // 2/4 bar: a half
        {0, 5760, 0, 5760, false, {{0, 3840, 4, 0}, {3840, 1920, 2, 0}}},  // 12/8: whole + half
        {480, 3840, 0, 3840, false, {{480, 480, 0.5, 0}, {960, 960, 1, 0}, {1920, 1920, 2, 0}}},
        {960, 2880, 0, 2880, false, {{960, 1920, 2, 0}}},  // last two beats of 3/4
        {960, 2880, 0, 2880, true, {{960, 1920, 2, 0}}},
        {0, 1440, 0, 2880, false, {{0, 1440, 1, 1}}},  // 6/8: dotted quarters
        {1440, 2880, 0, 2880, false, {{1440, 1440, 1, 1}}},
        {0, 1440, 0, 2880, true, {{0, 960, 1, 0}, {960, 480, 0.5, 0}}},  // rests take no dots
        {0, 3830, 0, 3840, false, {{0, 3830, 4, 0}}},                    // within a 64th
        {0, 50, 0, 3840, false, {}},                                     // below a 64th: dropped
        {0, 130, 0, 3840, false, {{0, 120, 0.125, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<ValuePiece> out;
        splitIntoValues(c.start, c.end, c.barStart, c.barEnd, c.rest, kPpq, out);
        EXPECT_EQ(out, c.pieces) << c.start << ".." << c.end << (c.rest ? " rest" : "");
    }
}

TEST(SplitIntoValues, EndsForEveryTicksPerQuarter) {
    for (int ppq : {1, 3, 7, 100, 1 << 20}) {
        std::vector<ValuePiece> out;
        splitIntoValues(0, 4L * ppq * 3 + 1, 0, 4L * ppq * 3 + 1, false, ppq, out);
        Tick covered = 0;
        for (const ValuePiece& p : out) covered += p.len;
        EXPECT_GE(covered, 4L * ppq * 3) << ppq;
        EXPECT_LE(out.size(), 4u) << ppq;
    }
}

TEST(Notation, EmptyProjectHasOneBarOfRests) {
    Notation n = notate({}, {}, {});
    EXPECT_EQ(n.bars, (std::vector<Bar>{{0, 3840, 4, 4}}));
    EXPECT_EQ(n.keys, (std::vector<KeySignature>{{0, 0}}));
    for (Hand hand : kHands) EXPECT_EQ(segs(n, hand), (std::vector<Seg>{{0, 3840, 4, 0, true, false, true}}));
    EXPECT_EQ(n.maxLen, 3840);
}

TEST(Notation, ChordsAndGraceNotes) {
    // 60 and 64 start within a thirty-second: one chord. 79 ticks make a grace note, 80 do not.
    Notation n = notate(rightHand({{0, 960, 60}, {50, 900, 64}, {960, 79, 65}, {1040, 80, 67}, {1920, 1920, 72}}));
    ASSERT_GE(n.segments[0].size(), 3u);
    const NoteSegment& chord = n.segments[0][0];
    ASSERT_EQ(chord.heads.size(), 2u);
    EXPECT_EQ(chord.heads[0].pitch, 60);
    EXPECT_EQ(chord.heads[1].pitch, 64);
    EXPECT_EQ(chord.heads[1].event, 1u);
    ASSERT_EQ(n.graces[0].size(), 1u);
    EXPECT_EQ(n.graces[0][0].tick, 960);
    EXPECT_EQ(n.graces[0][0].heads[0].pitch, 65);
    auto at1080 = std::find_if(n.segments[0].begin(), n.segments[0].end(),
                               [](const NoteSegment& s) { return s.tick == 1080; });  // the 80-tick note, snapped
    ASSERT_NE(at1080, n.segments[0].end());
    EXPECT_EQ(at1080->heads[0].pitch, 67);
    EXPECT_EQ(n.events.size(), 5u);
}

TEST(Notation, RegularisedChordEnds) {
    struct Case {
        const char* what;
        std::vector<Played> notes;
        std::vector<Seg> right;
    };
    const Case cases[] = {
        {"a quarter before a sixteenth rest reaches the next note",
         {{0, 960, 60}, {1200, 720, 62}},
         {{0, 960, 1, 0, false, true},
          {960, 240, 0.25},
          {1200, 240, 0.25, 0, false, true},
          {1440, 480, 0.5},
          {1920, 1920, 2, 0, true}}},
        {"an eighth keeps its eighth rest",
         {{0, 480, 60}, {960, 960, 62}},
         {{0, 480, 0.5}, {480, 480, 0.5, 0, true}, {960, 960, 1}, {1920, 1920, 2, 0, true}}},
        {"a gap below a sixteenth closes, however short the note",
         {{0, 120, 60}, {240, 720, 62}},
         {{0, 240, 0.25},
          {240, 240, 0.25, 0, false, true},
          {480, 480, 0.5},
          {960, 960, 1, 0, true},
          {1920, 1920, 2, 0, true}}},
        {"a note overlapping the next chord a little is cut there",
         {{0, 1000, 60}, {960, 960, 62}},
         {{0, 960, 1}, {960, 960, 1}, {1920, 1920, 2, 0, true}}},
    };
    for (const Case& c : cases) EXPECT_EQ(segs(notate(rightHand(c.notes))), c.right) << c.what;
}

TEST(Notation, WholeBarNotesAndRests) {
    Notation n = notate(rightHand({{2880, 2880, 67}}), {{0, 3, 4}});
    EXPECT_EQ(segs(n), (std::vector<Seg>{{0, 2880, 4, 0, true, false, true}, {2880, 2880, 2, 1}}));
    // A note over a barline is tied into the next bar; a hand without notes
    // rests a whole bar in every bar, and a hand that stops early to the end.
    Notation tied = notate(rightHand({{1920, 3840, 60}}));
    EXPECT_EQ(segs(tied),
              (std::vector<Seg>{
                  {0, 1920, 2, 0, true}, {1920, 1920, 2, 0, false, true}, {3840, 1920, 2}, {5760, 1920, 2, 0, true}}));
    EXPECT_EQ(segs(tied, Hand::L),
              (std::vector<Seg>{{0, 3840, 4, 0, true, false, true}, {3840, 3840, 4, 0, true, false, true}}));
    std::vector<NotationInput> early = rightHand({{0, 3840, 60}});
    early.push_back(event(9, Hand::L, 0, 3 * 3840, {48}));
    EXPECT_EQ(
        segs(notate(early)),
        (std::vector<Seg>{{0, 3840, 4}, {3840, 3840, 4, 0, true, false, true}, {7680, 3840, 4, 0, true, false, true}}));
}

TEST(Notation, TheLastChordEndsWithTheLastBar) {
    // Rounded to a sixteenth, the note would end at 3960, past the only bar.
    Notation n = notate(rightHand({{120, 3700, 60}}));
    ASSERT_EQ(n.bars.size(), 1u);
    Tick end = 0;
    for (const NoteSegment& s : n.segments[0]) end = s.tick + s.len;
    EXPECT_EQ(end, 3840);
}

TEST(Notation, AccidentalsWithTheBarsMemory) {
    struct Case {
        const char* what;
        std::vector<Played> notes;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"C sharp, then C natural in the bar", {{0, 960, 61}, {960, 960, 60}}, {"1", "0"}},
        {"C sharp in two octaves", {{0, 960, 61}, {960, 960, 73}}, {"1", "1"}},
        {"the same sharp twice", {{0, 960, 61}, {960, 960, 61}}, {"1", "-"}},
        {"across a barline and a tie, then again in the new bar", {{2880, 1920, 61}, {4800, 960, 61}}, {"1", "-", "-"}},
        {"a new bar forgets", {{0, 960, 61}, {3840, 960, 61}}, {"1", "1"}},
    };
    for (const Case& c : cases) {
        Notation n = notate(rightHand(c.notes));
        std::vector<std::string> printed;
        for (const std::string& a : accidentals(n)) printed.push_back(a);
        EXPECT_EQ(printed, c.printed) << c.what;
    }
}

TEST(Notation, ChosenSpellingAndKeys) {
    std::vector<NotationInput> events = rightHand({{0, 960, 66}, {960, 960, 66}});
    events[0].alter = -1;  // G flat
    Notation n = notate(events, {{0, 4, 4}}, {{0, 1}});
    const NoteHead& gFlat = n.segments[0][0].heads[0];
    EXPECT_EQ(gFlat.step, 32);
    EXPECT_EQ(gFlat.alter, -1);
    EXPECT_EQ(gFlat.accidental, -1);
    const NoteHead& fSharp = n.segments[0][1].heads[0];
    EXPECT_EQ(fSharp.step, 31);
    EXPECT_EQ(fSharp.accidental, std::nullopt);  // in the key of one sharp
    // Without key signatures the key is detected from the notes: F sharp major.
    Notation detected = notate(rightHand({{0, 480, 66},
                                          {480, 480, 68},
                                          {960, 480, 70},
                                          {1440, 480, 71},
                                          {1920, 480, 73},
                                          {2400, 480, 75},
                                          {2880, 480, 77}}),
                               {{0, 4, 4}}, {});
    EXPECT_EQ(detected.keys, (std::vector<KeySignature>{{0, 6}}));
    EXPECT_EQ(detected.fifths, 6);
}

TEST(Notation, KeysAsTheyCanBeWritten) {
    // Eight sharps are written as four flats; a number that names no key is left out.
    EXPECT_EQ(notate({}, {{0, 4, 4}}, {{3840, 8}, {0, 2}, {7680, 30}}).keys,
              (std::vector<KeySignature>{{0, 2}, {3840, -4}}));
    EXPECT_EQ(notate(rightHand({{0, 960, 60}}), {{0, 4, 4}}, {{0, -100}}).keys, (std::vector<KeySignature>{{0, 0}}));
}

TEST(Notation, BeamsByBeat) {
    auto eighths = [](int count, Tick from = 0) {
        std::vector<Played> notes;
        for (int i = 0; i < count; ++i) notes.push_back({from + i * 480, 480, 72});
        return notes;
    };
    struct Case {
        const char* what;
        std::vector<TimeSignature> metre;
        std::vector<Played> notes;
        std::vector<int> beams;
    };
    const Case cases[] = {
        {"four eighths in 4/4: a pair per beat", {{0, 4, 4}}, eighths(4), {1, 1, 2, 2}},
        {"six eighths in 6/8: two groups of three", {{0, 6, 8}}, eighths(6), {1, 1, 1, 2, 2, 2}},
        {"three eighths in 3/8: one group", {{0, 3, 8}}, eighths(3), {1, 1, 1}},
        {"four eighths in 2/2: one group per half", {{0, 2, 2}}, eighths(4), {1, 1, 1, 1}},
        {"an eighth before an eighth rest", {{0, 4, 4}}, {{0, 480, 72}, {960, 960, 72}}, {0, 0}},
        {"no beam over a barline", {{0, 2, 4}}, {{1440, 480, 72}, {1920, 480, 72}}, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(beams(notate(rightHand(c.notes), c.metre)), c.beams) << c.what;
}

TEST(Notation, Stems) {
    // A chord centred on the middle line points down; a beam group shares
    // the direction of its lowest and highest heads.
    Notation n = notate({event(1, Hand::R, 0, 960, {64, 77}), event(2, Hand::R, 960, 960, {64}),
                         event(3, Hand::R, 1920, 480, {60}), event(4, Hand::R, 2400, 480, {84}),
                         event(5, Hand::L, 0, 960, {50}), event(6, Hand::L, 960, 960, {48})});
    const auto& r = n.segments[0];
    EXPECT_FALSE(r[0].stemUp);  // E4 and F5: steps 30 and 38, centred on the middle line
    EXPECT_TRUE(r[1].stemUp);
    EXPECT_EQ(r[2].beam, r[3].beam);
    EXPECT_FALSE(r[2].stemUp);  // C4 to C6: steps 28 and 42, mean 35
    EXPECT_FALSE(r[3].stemUp);
    EXPECT_FALSE(n.segments[1][0].stemUp);  // D3 on the bass staff's middle line
    EXPECT_TRUE(n.segments[1][1].stemUp);
}

TEST(Notation, Slurs) {
    std::vector<NotationInput> events = rightHand({{0, 960, 72}, {960, 960, 74}, {1920, 40, 76}, {1940, 960, 77}});
    events.push_back(event(5, Hand::L, 0, 960, {48}));
    NotationExtras extras;
    extras.slurs = {{1, 2}, {2, 1}, {1, 5}, {3, 4}, {2, 3}, {9, 1}};
    Notation n = notate(events, {{0, 4, 4}}, {{0, 0}}, extras);
    // Only the first is drawn: backwards, across hands, from or to a grace note, or of no note are not.
    ASSERT_EQ(n.slurs.size(), 1u);
    EXPECT_EQ(n.slurs[0], (NotationSlur{Hand::R, 0, 960, 35, 36, true, 0, 0}));  // stems down: above, on the top heads
}

}  // namespace
}  // namespace plivora
