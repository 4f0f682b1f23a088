// Beats whose onsets fall on thirds are written as triplets: in the notation,
// its MusicXML and back through the importer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "import/musicxml/musicxml_reader.h"
#include "notation/beat_grid.h"
#include "notation/musicxml_export.h"
#include "notation/score_header.h"
#include "notation_fixture.h"
#include "support/musicxml_checks.h"

namespace plivora {
namespace {

using namespace testing;

// The first beat's segments as "len:value[.][t]" with t for a triplet value,
// s and e for a tuplet's first and last; r for a rest.
std::string firstBeat(const Notation& n) {
    // Stops at the first segment on or after tick 960, so it relies on the segments being in tick
    // order. A segment is chosen by its start alone and is listed with its whole length.
    std::string out;
    for (const NoteSegment& s : n.segmentsOf(Hand::R)) {
        if (s.tick >= kQ) break;
        if (!out.empty()) out += ' ';
        // std::to_string prints six decimals, and the first four characters keep two of them:
        // 0.500000 becomes 0.50. This works for values below 10.
        out += std::to_string(s.len) + ":" + std::to_string(s.value).substr(0, 4) + (s.dots ? "." : "") +
               (s.rest ? "r" : "");
        if (s.tuplet) out += std::string("t") + (s.tuplet->start ? "s" : "") + (s.tuplet->stop ? "e" : "");
    }
    return out;
}

// Played onsets go in and the written first beat comes out as text, so one string comparison
// covers lengths, values, dots, rests and tuplet marks together.
TEST(Tuplets, BeatsOnThirdsAreTripletsAndStraightBeatsStayStraight) {
    struct Case {
        const char* name;
        std::vector<Played> notes;  // the first beat; a quarter on the second follows
        const char* written;
    };
    // Lengths are in ticks and values in quarters: a triplet eighth keeps the value 0.50 but lasts
    // 480 * 2 / 3 = 320 ticks. In the case played by a hand, 331 and 628 lie 11 and 12 ticks from
    // the thirds 320 and 640, much nearer than to the sixteenths at 240 and 720. The rest inside a
    // triplet carries the tuplet mark too.
    const Case cases[] = {
        {"triplet eighths", {{0, 320, 72}, {320, 320, 74}, {640, 320, 76}}, "320:0.50ts 320:0.50t 320:0.50te"},
        {"played by a hand", {{6, 300, 72}, {331, 290, 74}, {628, 330, 76}}, "320:0.50ts 320:0.50t 320:0.50te"},
        {"quarter and eighth", {{0, 640, 72}, {640, 320, 74}}, "640:1.00ts 320:0.50te"},
        {"a rest inside", {{0, 320, 72}, {640, 320, 76}}, "320:0.50ts 320:0.50rt 320:0.50te"},
        {"sextuplet",
         {{0, 160, 72}, {160, 160, 74}, {320, 160, 76}, {480, 160, 77}, {640, 160, 79}, {800, 160, 81}},
         "160:0.25ts 160:0.25t 160:0.25t 160:0.25t 160:0.25t 160:0.25te"},
        {"straight sixteenths",
         {{0, 240, 72}, {240, 240, 74}, {480, 240, 76}, {720, 240, 77}},
         "240:0.25 240:0.25 240:0.25 240:0.25"},
        {"eighth and sixteenths", {{0, 480, 72}, {480, 240, 74}, {720, 240, 76}}, "480:0.50 240:0.25 240:0.25"},
        {"dotted rhythm", {{0, 720, 72}, {720, 240, 74}}, "720:0.50. 240:0.25"},
    };
    for (const Case& c : cases) {
        std::vector<Played> notes = c.notes;
        // The extra quarter at 960 lies outside the stretch firstBeat reads and gives the search
        // below a segment to find.
        notes.push_back({kQ, kQ, 72});
        Notation n = notate(rightHand(notes));
        EXPECT_EQ(firstBeat(n), c.written) << c.name;
        // The beat after is straight again.
        auto second = std::find_if(n.segmentsOf(Hand::R).begin(), n.segmentsOf(Hand::R).end(),
                                   [](const NoteSegment& s) { return s.tick == kQ; });
        // This has to come before second is dereferenced, since end() points at no segment. The
        // search also needs segmentsOf to return a reference, because its begin() and end() come
        // from separate calls.
        ASSERT_NE(second, n.segmentsOf(Hand::R).end()) << c.name;
        EXPECT_FALSE(second->tuplet) << c.name;
    }
}

// The segments before `until` as "len:value[.][r]", with " a:n" for a tuplet's
// ratio and s and e for its first and last.
std::string written(const Notation& n, Tick until) {
    // Like firstBeat, but with a free limit and the ratio spelled out. A segment that starts
    // before the limit is listed whole even if it ends after it.
    std::string out;
    for (const NoteSegment& s : n.segmentsOf(Hand::R)) {
        if (s.tick >= until) break;
        if (!out.empty()) out += ' ';
        std::string value = std::to_string(s.value);
        // Cuts trailing zeros, then a point left bare: 0.250000 becomes 0.25 and 1.000000 becomes
        // 1. The point stops the first cut, so 10.000000 would give 10 and not 1.
        value.erase(value.find_last_not_of('0') + 1);
        if (value.back() == '.') value.pop_back();
        out += std::to_string(s.len) + ":" + value + (s.dots ? "." : "") + (s.rest ? "r" : "");
        if (s.tuplet)
            out += " " + std::to_string(s.tuplet->actual) + ":" + std::to_string(s.tuplet->normal) +
                   (s.tuplet->start ? "s" : "") + (s.tuplet->stop ? "e" : "");
    }
    return out;
}

// Equal notes from `start`, `count` of them `len` long, pitches stepping up.
std::vector<Played> run(Tick start, int count, Tick len) {
    std::vector<Played> out;
    // The pitch changes with each step, so neighbours within a run are never the same note
    // repeated. run(0, 3, 160) gives onsets 0, 160, 320 with pitches 67, 68, 69. Each call begins
    // again at 67.
    for (int i = 0; i < count; ++i) out.push_back({start + i * len, len, 67 + i % 5});
    return out;
}

// Puts b's notes after a's without shifting them in time, so every run has to name its own start
// tick. The left list is taken by value and can be extended in place.
std::vector<Played> operator+(std::vector<Played> a, const std::vector<Played>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row of the table shared by the direct test and the MusicXML round trip. The expected text
// has the form that written() produces for the same limit.
struct RatioCase {
    const char* name;
    TimeSignature metre;
    std::vector<Played> notes;  // within the first bar
    Tick until;                 // the stretch compared
    const char* written;
};

// Built once, on the first call, and handed out by reference. Some rows exist to show what must
// stay straight: two notes of 720 in 6/8 are dotted eighths, not a duplet, and a single chord at
// 576, three fifths of a beat, makes no quintuplet. That chord moves to 600, so the note before it
// is written as 480 + 120 and the chord as 120 + 240.
const std::vector<RatioCase>& ratioCases() {
    // A written length is the value times 960 times normal / actual. A sixteenth in 5:4 lasts 240
    // * 4 / 5 = 192 ticks, and in 4:6 it lasts 240 * 6 / 4 = 360. Sevenths of 960 are not whole,
    // so the onsets are rounded: 411.4 becomes 411 and 548.6 becomes 549, which makes the fourth
    // note 138 long and the others 137.
    static const std::vector<RatioCase> cases = {
        {"4/4: triplet of an eighth, then an eighth",
         {0, 4, 4},
         run(0, 3, 160) + run(480, 1, 480),
         kQ,
         "160:0.25 3:2s 160:0.25 3:2 160:0.25 3:2e 480:0.5"},
        {"4/4: an eighth, then a triplet of an eighth",
         {0, 4, 4},
         run(0, 1, 480) + run(480, 3, 160),
         kQ,
         "480:0.5 160:0.25 3:2s 160:0.25 3:2 160:0.25 3:2e"},
        {"4/4: triplet of a half",
         {0, 4, 4},
         run(0, 3, 640) + run(2 * kQ, 2, kQ),
         2 * kQ,
         "640:1 3:2s 640:1 3:2 640:1 3:2e"},
        {"4/4: quintuplet of a beat",
         {0, 4, 4},
         run(0, 5, 192) + run(kQ, 3, kQ),
         kQ,
         "192:0.25 5:4s 192:0.25 5:4 192:0.25 5:4 192:0.25 5:4 192:0.25 5:4e"},
        {"4/4: quintuplet with an eighth",
         {0, 4, 4},
         run(0, 3, 192) + run(576, 1, 384) + run(kQ, 3, kQ),
         kQ,
         "192:0.25 5:4s 192:0.25 5:4 192:0.25 5:4 384:0.5 5:4e"},
        {"4/4: sextuplet of a beat",
         {0, 4, 4},
         run(0, 6, 160) + run(kQ, 3, kQ),
         kQ,
         "160:0.25 6:4s 160:0.25 6:4 160:0.25 6:4 160:0.25 6:4 160:0.25 6:4 160:0.25 6:4e"},
        {"4/4: septuplet of a beat, on whole ticks",
         {0, 4, 4},
         std::vector<Played>{{0, 137, 67},
                             {137, 137, 69},
                             {274, 137, 71},
                             {411, 138, 72},
                             {549, 137, 74},
                             {686, 137, 76},
                             {823, 137, 77}} +
             run(kQ, 3, kQ),
         kQ,
         "137:0.25 7:4s 137:0.25 7:4 137:0.25 7:4 138:0.25 7:4 137:0.25 7:4 137:0.25 7:4 137:0.25 7:4e"},
        {"3/4: triplet eighths on the last beat",
         {0, 3, 4},
         run(0, 2, kQ) + run(2 * kQ, 3, 320),
         3 * kQ,
         "960:1 960:1 320:0.5 3:2s 320:0.5 3:2 320:0.5 3:2e"},
        {"6/8: a beat halved stays in dotted eighths",
         {0, 6, 8},
         run(0, 2, 720) + run(1440, 1, 1440),
         3 * kQ,
         "720:0.5. 720:0.5. 1440:1."},
        {"6/8: quadruplet",
         {0, 6, 8},
         run(0, 4, 360) + run(1440, 3, 480),
         1440,
         "360:0.25 4:6s 360:0.25 4:6 360:0.25 4:6 360:0.25 4:6e"},
        {"6/8: triplet of an eighth",
         {0, 6, 8},
         run(0, 3, 160) + run(480, 2, 480) + run(1440, 1, 1440),
         1440,
         "160:0.25 3:2s 160:0.25 3:2 160:0.25 3:2e 480:0.5 480:0.5"},
        {"6/8: triplet of a quarter",
         {0, 6, 8},
         run(0, 3, 320) + run(960, 1, 480) + run(1440, 1, 1440),
         1440,
         "320:0.5 3:2s 320:0.5 3:2 320:0.5 3:2e 480:0.5"},
        {"12/8: triplets of eighths by a hand",
         {0, 12, 8},
         {{4, 150, 67}, {166, 150, 69}, {318, 150, 71}, {482, 470, 72}, {955, 470, 74}, {1440, 4320, 76}},
         1440,
         "160:0.25 3:2s 160:0.25 3:2 160:0.25 3:2e 480:0.5 480:0.5"},
        {"6/8: straight eighths", {0, 6, 8}, run(0, 6, 480), 2880, "480:0.5 480:0.5 480:0.5 480:0.5 480:0.5 480:0.5"},
        {"12/8: straight eighths by a hand",
         {0, 12, 8},
         {{10, 460, 67}, {470, 470, 69}, {975, 450, 71}, {1450, 4310, 72}},
         1440,
         "480:0.5 480:0.5 480:0.5"},
        {"6/8: dotted rhythm",
         {0, 6, 8},
         {{0, 720, 67}, {720, 240, 69}, {960, 480, 71}, {1440, 1440, 72}},
         1440,
         "720:0.5. 240:0.25 480:0.5"},
        {"6/8: sixteenths",
         {0, 6, 8},
         run(0, 6, 240) + run(1440, 1, 1440),
         1440,
         "240:0.25 240:0.25 240:0.25 240:0.25 240:0.25 240:0.25"},
        {"4/4: one chord near a fifth of a beat",
         {0, 4, 4},
         {{0, 576, 60}, {576, 384, 64}, {576, 384, 67}, {576, 384, 72}, {kQ, 3 * kQ, 60}},
         kQ,
         "480:0.5 120:0.125 120:0.125 240:0.25"},
        {"4/4: straight sixteenths and a dotted eighth",
         {0, 4, 4},
         run(0, 2, 240) + run(480, 1, 360) + run(840, 1, 120),
         kQ,
         "240:0.25 240:0.25 360:0.25. 120:0.125"},
    };
    return cases;
}

// Takes the direct path: the notation has to find each tuplet from onsets and metre alone, as the
// played notes carry no tuplet of their own.
TEST(Tuplets, EachRatioAndMetreIsWrittenInItsValuesAndMarks) {
    for (const RatioCase& c : ratioCases()) {
        Notation n = notate(rightHand(c.notes), {c.metre});
        EXPECT_EQ(written(n, c.until), c.written) << c.name;
    }
}

// An imported score's notes in the right hand, each in the tuplet its file
// wrote it in.
std::vector<NotationInput> importedEvents(const ImportedScore& score) {
    // Each imported note becomes an event of its own with one pitch, so a chord arrives as several
    // events on the same tick. Ids count up from 1 in file order.
    std::vector<NotationInput> in;
    for (const ImportedNote& note : score.notes) {
        in.push_back(event(static_cast<int>(in.size()) + 1, Hand::R, static_cast<Tick>(note.tick),
                           static_cast<Tick>(note.dur), {note.pitch}));
        // Set on the event just added. Without it notate would have only the onsets to go by, and
        // a file's duplet in 6/8 would turn into dotted eighths.
        in.back().tuplet = note.tuplet;
    }
    return in;
}

// The score's own metres must go along, because the same onsets are grouped differently in 6/8 and
// in 4/4.
Notation notateImported(const ImportedScore& score) { return notate(importedEvents(score), score.timeSignatures); }

// Our MusicXML of each case, read back by our importer and written again,
// gives the same onsets, lengths, values and tuplet marks.
TEST(Tuplets, EachRatioSurvivesAMusicXmlRoundTrip) {
    for (const RatioCase& c : ratioCases()) {
        Notation n = notate(rightHand(c.notes), {c.metre});
        // An empty header is enough here, as only the notes and their metre are compared
        // afterwards.
        const std::string xml = toMusicXml(n, ScoreHeader{});
        ImportedScore score = readMusicXml(xml);
        Notation again = notateImported(score);
        // This compares the stretch before the limit with the expected text. The next check
        // compares the two notations with each other and passes no limit, so it can also catch
        // differences later in the bar.
        EXPECT_EQ(written(again, c.until), c.written) << c.name;
        EXPECT_EQ(segs(again), segs(n)) << c.name;
    }
}

// One part of one measure: `notes` are "<note>" bodies without the pitch.
std::string oneMeasure(int divisions, int beats, int beatType, const std::vector<std::string>& notes) {
    // Durations in the note bodies count in units of 1 / divisions of a quarter. With 12 divisions
    // a quarter is 12, and a sixteenth in a 3:2 triplet is 3 * 2 / 3 = 2.
    std::string xml =
        "<?xml version=\"1.0\"?><score-partwise version=\"4.0\"><part-list><score-part "
        "id=\"P1\"><part-name>M</part-name></score-part></part-list><part id=\"P1\"><measure "
        "number=\"1\"><attributes><divisions>" +
        std::to_string(divisions) + "</divisions><time><beats>" + std::to_string(beats) + "</beats><beat-type>" +
        std::to_string(beatType) + "</beat-type></time></attributes>";
    // No body is marked as a chord, so the notes follow one another and each onset is the sum of
    // the durations before it. The shared pitch keeps the cases about rhythm only.
    for (const std::string& note : notes)
        xml += "<note><pitch><step>C</step><octave>5</octave></pitch>" + note + "</note>";
    return xml + "</measure></part></score-partwise>";
}

// `count` notes of `duration` and `type` in `actual`:`normal`, bracketed
// from the first to the last unless `brackets` is false.
std::vector<std::string> tuplet(int count, int duration, const char* type, int actual, int normal,
                                bool brackets = true) {
    // The count may exceed one group: six notes in 3:2 without brackets are two triplets, which
    // the importer has to divide by itself. With brackets the whole count becomes one group, so
    // two bracketed triplets need two calls.
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string note = "<duration>" + std::to_string(duration) + "</duration><type>" + type +
                           "</type><time-modification><actual-notes>" + std::to_string(actual) +
                           "</actual-notes><normal-notes>" + std::to_string(normal) +
                           "</normal-notes></time-modification>";
        // The first note gets the start and the last the stop, while those between carry only the
        // ratio. A group needs at least two notes, since a single one would get a start and no
        // stop.
        if (brackets && (i == 0 || i + 1 == count))
            note += std::string("<notations><tuplet type=\"") + (i == 0 ? "start" : "stop") + "\"/></notations>";
        out.push_back(note);
    }
    return out;
}

// Joins note bodies in playing order. Since onsets come from summed durations, swapping the
// operands would change the rhythm.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where the onsets alone would choose another writing, a file's tuplets
// print as the file wrote them, bracketed or only marked by their ratio.
TEST(Tuplets, AFileKeepsTheTupletsItWrote) {
    // Fits only measures with 12 divisions, where one unit is 960 / 12 = 80 ticks and a duration
    // of 2 gives the 160 expected below.
    const std::string quarter = "<duration>12</duration><type>quarter</type>";
    // Kept in a named string because the cases store its c_str(), which is valid only while this
    // string lives.
    const std::string twoTriplets = "160:0.25 3:2s 160:0.25 3:2 160:0.25 3:2e 160:0.25 3:2s 160:0.25 3:2 160:0.25 3:2e";
    struct Case {
        const char* name;
        std::string xml;
        Tick until;
        const char* written;
    };
    // The duplet's notes last 3 of 4 units, 720 ticks each, the same lengths that ratioCases
    // expects as dotted eighths when no tuplet is given. The file's 2:3 makes them plain eighths:
    // 480 * 3 / 2 = 720. The checks below pick cases 2 and 3 by index, so the order matters.
    const Case cases[] = {
        {"two bracketed triplets of sixteenths, not a sextuplet",
         oneMeasure(12, 2, 4, tuplet(3, 2, "16th", 3, 2) + tuplet(3, 2, "16th", 3, 2) + std::vector{quarter}), kQ,
         twoTriplets.c_str()},
        {"the same by their ratio alone",
         oneMeasure(12, 2, 4, tuplet(6, 2, "16th", 3, 2, false) + std::vector{quarter}), kQ, twoTriplets.c_str()},
        {"a duplet in 6/8, not dotted eighths",
         oneMeasure(4, 6, 8,
                    tuplet(2, 3, "eighth", 2, 3) +
                        std::vector<std::string>{"<duration>6</duration><type>quarter</type><dot/>"}),
         1440, "720:0.5 2:3s 720:0.5 2:3e"},
        {"a septuplet in sevenths of a quarter",
         oneMeasure(
             7, 2, 4,
             tuplet(7, 1, "16th", 7, 4) + std::vector<std::string>{"<duration>7</duration><type>quarter</type>"}),
         2 * kQ, "137:0.25 7:4s 137:0.25 7:4 137:0.25 7:4 138:0.25 7:4 137:0.25 7:4 137:0.25 7:4 137:0.25 7:4e 960:1"},
    };
    for (const Case& c : cases) {
        ImportedScore score = readMusicXml(c.xml);
        EXPECT_EQ(written(notateImported(score), c.until), c.written) << c.name;
    }
    // Seven notes in sevenths of a quarter end where the beat does, and the
    // next measure starts where its metre says.
    std::string twoMeasures = cases[3].xml;
    // The last "</part>" closes the only part, so the new measure lands inside it, behind the
    // first. It has no attributes of its own: 7 divisions and 2/4 still hold, and a duration of 14
    // fills the measure.
    twoMeasures.insert(twoMeasures.rfind("</part>"),
                       "<measure number=\"2\"><note><pitch><step>C</step><octave>5</octave></pitch><duration>14</"
                       "duration><type>half</type></note></measure>");
    ImportedScore septuplet = readMusicXml(twoMeasures);
    // Seven tuplet notes, the quarter and the added half make nine. It stops the test before the
    // indexing below could run past the end.
    ASSERT_EQ(septuplet.notes.size(), 9u);
    // Seven lengths each cut down to 137 would add up to 959 and start the quarter a tick early.
    // The onset has to be exactly 960.
    EXPECT_EQ(septuplet.notes[7].tick, kQ);
    EXPECT_EQ(septuplet.notes[8].tick, 2 * kQ);
    // A note moved off its tuplet's grid: the tuplet no longer stands.
    std::vector<NotationInput> moved = importedEvents(readMusicXml(cases[2].xml));
    // Makes sure the importer did attach the duplet. Otherwise the plain result below would prove
    // nothing about dropping it.
    ASSERT_TRUE(moved[1].tuplet);
    // The duplet's second note belongs at 720. At 960 with a length of 480 it still ends with the
    // beat at 1440, but it no longer fits 2:3, so both notes are written plainly although they
    // still carry the file's tuplet.
    moved[1].tick = 960;
    moved[1].dur = 480;
    // The first note is held to the next, as everywhere.
    EXPECT_EQ(written(notate(std::move(moved), {{0, 6, 8}}), 1440), "960:1 480:0.5");
}

TEST(Tuplets, TripletsNeedAPpqThatDividesByThree) {
    const std::vector<Tick> onsets{0, 320, 640};
    std::vector<Bar> fourFour{{0, 4 * kQ, 4, 4}};
    // Asks at 500, which is no onset: the tuplet covers a stretch of the beat, not just the ticks
    // where notes begin.
    EXPECT_TRUE(BeatGrid::choose(960, fourFour, onsets).tupletAt(500));
    // A third of 1000 is 333.33 ticks, so no whole-tick triplet grid exists. Even onsets rounded
    // to thirds must leave every beat straight.
    EXPECT_FALSE(BeatGrid::choose(1000, {{0, 4000, 4, 4}}, {0, 333, 667}).anyTuplets());
    BeatGrid grid = BeatGrid::choose(960, fourFour, onsets);
    // In the triplet beat 330 goes to the third at 320, where a straight step of 120 would give
    // 360. 950 rounds up across the end of the tuplet to the next beat. 1090 lies in that beat and
    // goes to 1080, which is 120 past its start and not on a third.
    EXPECT_EQ(grid.snap(330), 320);
    EXPECT_EQ(grid.snap(950), 960);
    EXPECT_EQ(grid.snap(1090), 1080) << "the next beat is straight";
}

TEST(Tuplets, MusicXmlWritesTheRatioAndTheTupletAndReadsBackTheSameNotes) {
    // Beat one holds three triplet eighths, beat two a triplet quarter and eighth, and beat three
    // a plain quarter. That makes 3 + 2 = 5 notes with a ratio in two tuplets.
    Notation n = notate(rightHand(
        {{0, 320, 72}, {320, 320, 74}, {640, 320, 76}, {kQ, 640, 77}, {kQ + 640, 320, 79}, {2 * kQ, kQ, 72}}));
    std::string xml = toMusicXml(n, ScoreHeader{});
    auto count = [&](const std::string& needle) {
        std::size_t found = 0;
        // Moves on by one character after each match, so no occurrence is skipped. The lambda
        // reads xml by reference and has to stay behind its definition.
        for (std::size_t at = xml.find(needle); at != std::string::npos; at = xml.find(needle, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count("<actual-notes>3</actual-notes><normal-notes>2</normal-notes>"), 5u);
    // The text searched for ends before the tag closes, so a start tag with further attributes
    // still counts. The stop tag is expected without any.
    EXPECT_EQ(count("<tuplet type=\"start\""), 2u);
    EXPECT_EQ(count("<tuplet type=\"stop\"/>"), 2u);
    EXPECT_EQ(readBackNotes(xml), writtenNotes(n));
    // Against the schema where it is beside the source tree.
    if (std::filesystem::exists(musicXmlSchema())) {
        const auto file = std::filesystem::temp_directory_path() / "plivora-tuplets.musicxml";
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the schema check opens the file.
        std::ofstream(file) << xml;
        // An EXPECT and not an ASSERT, so a schema failure still lets the next line remove the
        // file.
        EXPECT_EQ(schemaFailures({file}), "");
        std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace plivora
