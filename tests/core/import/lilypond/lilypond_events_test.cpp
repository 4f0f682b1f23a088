/*
 * Feeds small event texts to readLilyPondEvents and checks the ImportedScore or ImportError that
 * comes back. Each line of such a text starts with a moment, in fractions of a whole note, and a
 * grace offset, followed by an event name and its fields. The events helper turns readable lines
 * into the tab-separated form, so the tests can be read as tables. Expected ticks follow from 960
 * per quarter: a whole note is 3840, so the moment 5/4 is tick 4800. Marks such as ties, fingers
 * and slurs are lines of their own that refer to notes by moment, staff and voice, or are attached
 * to a note line as extra fields.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "import/import_error.h"
#include "import/lilypond/lilypond_events.h"

namespace plivora {
namespace {

// Lines of an events text, written with "|" for the tab.
std::string events(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        // Replaces each bar, so a literal "|" cannot be passed through here. The bar in an
        // expected key such as "part:1|staff:1" is a real one, as that string does not come this
        // way.
        for (const char* c = line; *c; ++c) text += *c == '|' ? '\t' : *c;
        text += '\n';
    }
    return text;
}

// Keeps the order of s.notes, so a comparison with the result also checks how the reader sorts
// them.
std::vector<std::pair<double, int>> startsAndPitches(const ImportedScore& s) {
    std::vector<std::pair<double, int>> out;
    for (const ImportedNote& n : s.notes) out.emplace_back(n.tick, n.pitch);
    return out;
}

// Passes only if the reader throws an ImportError with exactly this code, detail and kind.
// ADD_FAILURE does not throw, so a text that is read without an error is reported and the test
// goes on with the next one. An exception of another type is not caught here and fails the test.
void expectNoNotes(const std::string& text) {
    try {
        readLilyPondEvents(text);
        ADD_FAILURE() << "no error for:\n" << text;
    } catch (const ImportError& e) {
        EXPECT_EQ(e.code(), "no-notes");
        EXPECT_EQ(e.detail(), "LilyPond produced no notes");
        EXPECT_EQ(e.kind(), ImportErrorKind::LilyPond);
    }
}

TEST(LilyPondEvents, TextsWithoutNotesFail) {
    expectNoNotes("");
    expectNoNotes("\n  \r\n\t\n");
    // A score with bars and a metre still counts as empty, since only notes make it a score worth
    // reading.
    expectNoNotes(events({"0/1 0/1|score|1", "0/1 0/1|bar", "1/1 0/1|bar", "0/1 0/1|time|4|4"}));
    // Notes in parentheses are not played; nor are pitches outside MIDI's range.
    expectNoNotes(events({"0/1 0/1|score|1", "0/1 0/1|note|1|1|60|1/4|paren|0", "0/1 0/1|note|1|1|128|1/4|-|0"}));
}

// Score 1 has a title and a bar but no note, so it is passed over together with its title. Score 2
// is the first with a note and is the one taken; score 3 must add neither its note nor its staff.
TEST(LilyPondEvents, TakesTheFirstScoreWithNotes) {
    ImportedScore s = readLilyPondEvents(events({
        "0/1 0/1|title|Before any score",
        "0/1 0/1|score|1",
        "0/1 0/1|title|Empty",
        "0/1 0/1|bar",
        "0/1 0/1|score|2",
        "0/1 0/1|title|  Second  ",
        "0/1 0/1|composer|",
        "0/1 0/1|copyright|(c) me",
        "0/1 0/1|staff|1|1|Violin|",
        "0/1 0/1|note|1|1|67|1/2|-|0",
        "0/1 0/1|score|3",
        "0/1 0/1|staff|1|1||",
        "0/1 0/1|note|1|1|72|1/4|-|0",
    }));
    // The title comes from score 2 with its outer spaces trimmed, not from score 1 or from the
    // line before any score.
    EXPECT_EQ(s.title, "Second");
    EXPECT_EQ(s.composer, std::nullopt) << "an empty credit is absent";
    EXPECT_EQ(s.copyright, "(c) me");
    EXPECT_EQ(s.ppq, 960);
    ASSERT_EQ(s.notes.size(), 1u);
    EXPECT_EQ(s.notes[0].pitch, 67);
    // A length of 1/2 is two quarters, 2 * 960 = 1920 ticks.
    EXPECT_EQ(s.notes[0].dur, 1920);
    ASSERT_EQ(s.sources.size(), 1u);
    EXPECT_EQ(s.sources[0], (Source{"part:1|staff:1", "Violin", std::nullopt, "1", 1}));
    EXPECT_EQ(s.notes[0].source, (SourceRef{std::nullopt, std::nullopt, "1", 1, 1}));
}

// The second field of a staff line groups staves into parts. Staves 1 and 2 share group 1 and
// become staves 1 and 2 of part "1", while staff 3 is alone in group 2 and becomes staff 1 of part
// "2".
TEST(LilyPondEvents, PianoStaffIsOnePartOfTwoStaves) {
    ImportedScore s = readLilyPondEvents(events({
        "0/1 0/1|score|1",
        "0/1 0/1|staff|1|1|Piano|",
        "0/1 0/1|note|1|1|72|1/4|-|0",
        "0/1 0/1|text|1|1|C",
        "0/1 0/1|staff|2|1|Piano|",
        "0/1 0/1|note|2|2|48|1/4|-|0",
        "0/1 0/1|text|2|2| Am ",
        "0/1 0/1|text|2|2|Am",  // the same label twice counts once
        "0/1 0/1|staff|3|2||Flute",
        "1/4 0/1|note|3|3|84|1/4|-|0",
        "0/1 0/1|staff|4|3||Ghosts",
        "0/1 0/1|note|4|4|50|1/4|paren|0",
    }));
    // Four staves are declared but only three are sources, because the fourth holds nothing but a
    // note in parentheses.
    ASSERT_EQ(s.sources.size(), 3u);
    EXPECT_EQ(s.sources[0], (Source{"part:1|staff:1", "Piano", std::nullopt, "1", 1}));
    EXPECT_EQ(s.sources[1], (Source{"part:1|staff:2", "Piano", std::nullopt, "1", 2}));
    EXPECT_EQ(s.sources[2], (Source{"part:2|staff:1", "Flute", std::nullopt, "2", 1})) << "a lone staff names its part";
    ASSERT_EQ(s.notes.size(), 4u);
    // Notes are ordered by tick and then by pitch, not by line. Tick 0 gives 48, 50 and 72, and
    // the 84 at tick 960 comes last.
    EXPECT_EQ(s.notes[0].pitch, 48);
    EXPECT_EQ(s.notes[0].source, (SourceRef{std::nullopt, std::nullopt, "1", 2, 2}));
    // The ghost note is kept because the score has other notes that are played. Its reference
    // still names part "3", even though no source of that name exists.
    EXPECT_EQ(s.notes[1].pitch, 50);
    EXPECT_TRUE(s.notes[1].ghost);
    EXPECT_EQ(s.notes[1].source, (SourceRef{std::nullopt, std::nullopt, "3", 1, 4}))
        << "a staff of ghosts only is no source";
    ASSERT_TRUE(s.labels);
    // The upper staff of the pair gives labels for the right hand and the lower one for the left.
    // Spaces are trimmed before labels are compared, so " Am " and "Am" are one label.
    EXPECT_EQ(*s.labels, (std::vector<Label>{{0, Hand::R, "C"}, {0, Hand::L, "Am"}}));
}

// A tie joins two notes of one pitch only if the second starts exactly where the first ends. A tie
// line applies to the notes of its voice at that moment, whereas "tie" at the end of a note line
// applies to that note alone.
TEST(LilyPondEvents, TiesMergeNotesThatMeet) {
    ImportedScore s = readLilyPondEvents(events({
        "0/1 0/1|score|1",
        "0/1 0/1|staff|1|1||",
        "0/1 0/1|note|1|1|60|1/4|-|0",
        "0/1 0/1|tie|1|1",
        "1/4 0/1|note|1|1|60|1/4|-|0",
        // A chord with its own tie on one note only.
        "1/2 0/1|note|1|1|64|1/4|-|0|tie",
        "1/2 0/1|note|1|1|67|1/4|-|0",
        "3/4 0/1|note|1|1|64|1/2|-|0",
        "3/4 0/1|note|1|1|67|1/4|-|0",
        // A tie whose next note comes late opens nothing.
        "3/2 0/1|note|1|1|62|1/4|-|0",
        "3/2 0/1|tie|1|1",
        "13/8 0/1|note|1|1|62|1/4|-|0",
    }));
    // Moments become ticks by multiplying by 3840, so 3/4 is 2880 and 13/8 is 6240. Pitch 60
    // appears once because its two quarters were merged. Pitch 67 appears twice because only the
    // 64 beside it carried the tie. The 62 at 5760 ends at 6720, which is not where the next one
    // starts, so both remain.
    EXPECT_EQ(startsAndPitches(s), (std::vector<std::pair<double, int>>{
                                       {0, 60}, {1920, 64}, {1920, 67}, {2880, 67}, {5760, 62}, {6240, 62}}));
    EXPECT_EQ(s.notes[0].dur, 1920);
    // The tied 64 adds up a quarter, 960, and a half, 1920.
    EXPECT_EQ(s.notes[1].dur, 960 + 1920);
    EXPECT_EQ(s.notes[2].dur, 960);
    EXPECT_EQ(s.notes[4].dur, 960);
}

// Both graces have the moment of the main note and a negative offset, which orders them: -1/8
// comes before -1/16. The finger line repeats the offset of the first grace, and that is how it
// finds that note instead of the main one.
TEST(LilyPondEvents, GraceNotesAreSlashedAndPlayedBeforeTheMainNote) {
    ImportedScore s = readLilyPondEvents(events({
        "0/1 0/1|score|1",
        "0/1 0/1|staff|1|1||",
        "1/4 -1/8|note|1|1|74|1/16|-|0",
        "1/4 -1/8|finger|1|1|2",
        "1/4 -1/16|note|1|1|76|1/16|-|0",
        "1/4 0/1|note|1|1|72|1/4|-|0",
    }));
    ASSERT_EQ(s.notes.size(), 3u);
    // The graces take the beat and push the main note later, so it is the last in the sorted list.
    const ImportedNote& main = s.notes.back();
    EXPECT_EQ(main.pitch, 72);
    ASSERT_TRUE(main.origin);
    ASSERT_TRUE(main.origin->graces);
    EXPECT_EQ(main.origin->graces->pitches, (std::vector<int>{74, 76}));
    EXPECT_TRUE(main.origin->graces->slash);
    // The written start and length, both 960, are kept apart from the played ones, which the
    // graces shorten.
    EXPECT_EQ(main.origin->written, (WrittenNote{960, 960, 72}));
    EXPECT_EQ(s.notes[0].pitch, 74);
    EXPECT_EQ(s.notes[0].tick, 960) << "graces on the beat";
    EXPECT_EQ(s.notes[0].fingering, 2);
    EXPECT_EQ(s.notes[0].origin, main.origin) << "one group";
    EXPECT_LT(s.notes[1].tick, main.tick);
    // The start moves but the end stays at 960 + 960 = 1920, so the graces take their time from
    // the main note and not from what follows.
    EXPECT_EQ(main.tick + main.dur, 1920) << "the main note still ends where it was written to";
}

TEST(LilyPondEvents, BarsGiveTheMetre) {
    // A pick-up of a quarter under 4/4, a change to 3/4, and a bar cut short.
    ImportedScore s = readLilyPondEvents(events({
        "0/1 0/1|score|1",
        "0/1 0/1|time|4|4",
        "0/1 0/1|staff|1|1||",
        "0/1 0/1|note|1|1|67|1/4|-|0",
        "1/4 0/1|bar",
        "1/4 0/1|note|1|1|72|1/1|-|0",
        "5/4 0/1|bar",
        "5/4 0/1|time|3|4",
        "5/4 0/1|note|1|1|72|3/4|-|0",
        "2/1 0/1|bar",
        "2/1 0/1|note|1|1|72|5/8|-|0",
        "21/8 0/1|bar",
        "21/8 0/1|note|1|1|72|1/4|-|0",
        "23/8 0/1|bar",
    }));
    // Each metre follows from the distance between bar lines. The pick-up lasts 960 ticks and
    // gives 1/4, the next bar lasts 3840 and gives 4/4, and the bar from 7680 to 10080 lasts 2400
    // and gives 5/8 under the declared 3/4. The last bar lasts only a quarter, yet it is reported
    // as 3/4, the metre in force, and not as 1/4.
    EXPECT_EQ(s.timeSignatures,
              (std::vector<TimeSignature>{{0, 1, 4}, {960, 4, 4}, {4800, 3, 4}, {7680, 5, 8}, {10080, 3, 4}}));
}

// Goes through the marks that are tied to a moment. The chord at 1/2 is the hard case: it has two
// finger lines for its two notes, and its upper note also has a finger and an articulation
// attached.
TEST(LilyPondEvents, MarksOfAVoice) {
    ImportedScore s = readLilyPondEvents(events({
        "0/1 0/1|score|1",
        "0/1 0/1|tempotext|Allegro",
        "0/1 0/1|tempo|120.0",
        "0/1 0/1|staff|1|1||",
        "0/1 0/1|note|1|1|60|1/4|-|2",
        "0/1 0/1|art|1|1|staccato",
        "0/1 0/1|finger|1|1|3",
        "0/1 0/1|dynamic|1|1|p",
        "0/1 0/1|cresc|1|1|-1",
        "1/4 0/1|note|1|1|62|1/4|-|2",
        "1/4 0/1|art|1|1|marcato",
        "1/2 0/1|note|1|1|64|1/4|-|2",
        "1/2 0/1|cresc|1|1|1",
        "1/2 0/1|dynamic|1|1|f",
        "1/2 0/1|note|1|1|67|1/4|-|2|finger:5|art:staccato",
        "1/2 0/1|finger|1|1|1",
        "1/2 0/1|finger|1|1|2",
        "3/4 0/1|note|1|1|69|1/2|-|2",
        "3/4 0/1|art|1|1|portato",
        "5/4 0/1|note|1|1|71|1/4|-|2",
        "5/4 0/1|art|1|1|fermata",
        "1/1 0/1|mark|accordion.pull",
        "1/1 0/1|mark|A",
        "5/4 0/1|text|1|1|accordion.push",
    }));
    EXPECT_EQ(s.tempoText, "Allegro 120");
    ASSERT_EQ(s.notes.size(), 6u);
    EXPECT_EQ(s.notes[0].articulations, std::vector<Articulation>{Articulation::Staccato});
    EXPECT_EQ(s.notes[0].dur, 960) << "a staccato keeps its length";
    EXPECT_EQ(s.notes[0].fingering, 3);
    EXPECT_EQ(s.notes[1].articulations, std::vector<Articulation>{Articulation::Accent})
        << "marcato is a strong accent";
    // The fingers 1 and 2 at this moment would go to 64 and 67 in that order. The 67 brings its
    // own finger 5, which wins over the 2.
    EXPECT_EQ(s.notes[2].fingering, 1) << "as many fingers as notes: by position";
    EXPECT_EQ(s.notes[3].fingering, 5) << "the note's own finger comes first";
    EXPECT_EQ(s.notes[3].articulations, std::vector<Articulation>{Articulation::Staccato}) << "attached articulation";
    EXPECT_EQ(s.notes[2].articulations, std::vector<Articulation>{Articulation::Staccato})
        << "an attached mark counts for its group";
    // The note is written as a half, 1920 ticks, and three quarters of that are 1440.
    EXPECT_EQ(s.notes[4].dur, 1440) << "portato: three quarters";
    ASSERT_TRUE(s.dynamics);
    // The crescendo starts at tick 0 and carries its end, 1920, in the same mark, so the closing
    // line gives no entry of its own.
    EXPECT_EQ(*s.dynamics,
              (std::vector<DynamicMark>{{0, "p", std::nullopt}, {0, "cresc", 1920}, {1920, "f", std::nullopt}}));
    EXPECT_FALSE(s.expression.empty());
    // The fermata note at 5/4 is a quarter long, so the tempo is halved from 4800 to 5760 and then
    // restored. The length of the note itself need not change for this.
    EXPECT_EQ(s.tempo, (std::vector<TempoPoint>{{0, 120}, {4800, 60}, {5760, 120}})) << "the fermata slows its note";
    ASSERT_TRUE(s.bellows);
    // One mark comes from a mark line and the other from a text line, so both kinds have to be
    // searched for bellows signs. The mark "A" gives nothing.
    EXPECT_EQ(*s.bellows, (std::vector<BellowsMark>{{3840, BellowsDirection::Pull}, {4800, BellowsDirection::Push}}));
    ASSERT_TRUE(s.keySignatures);
    // All six notes carry key 2, and a repeated key adds no further entry.
    EXPECT_EQ(*s.keySignatures, (std::vector<KeySignature>{{0, 2}}));
    EXPECT_FALSE(s.labels) << "marks other than bellows are no labels";
}

TEST(LilyPondEvents, OrnamentsAndSlurs) {
    ImportedScore s = readLilyPondEvents(events({
        "0/1 0/1|score|1",
        "0/1 0/1|staff|1|1||",
        "0/1 0/1|note|1|1|72|1/2|-|0",
        "0/1 0/1|tremolo|1|1|32",
        "1/2 0/1|note|1|1|72|1/4|-|0",
        "1/2 0/1|trill|1|1|-1",
        "3/4 0/1|note|1|1|60|1/8|-|0",
        "3/4 0/1|slur|1|1|-1",
        "7/8 0/1|note|1|1|62|1/16|-|0",
        "1/1 0/1|note|1|1|64|1/8|-|0",
        "1/1 0/1|slur|1|1|1",
    }));
    // Five notes are written. The check is a lower bound, and the trill and the slurred note are
    // searched for below and not indexed, so the test does not depend on how many notes an
    // ornament is played with.
    ASSERT_GE(s.notes.size(), 5u);
    ASSERT_TRUE(s.notes[0].origin && s.notes[0].origin->ornament);
    EXPECT_EQ(s.notes[0].origin->ornament->kind, OrnamentKind::Tremolo);
    // The value 32 stands for thirty-second notes, which have three beams and so give three
    // strokes.
    EXPECT_EQ(s.notes[0].origin->ornament->strokes, 3);
    bool trill = false;
    for (const ImportedNote& n : s.notes)
        if (n.origin && n.origin->ornament && n.origin->ornament->kind == OrnamentKind::Trill) trill = true;
    EXPECT_TRUE(trill);
    const ImportedNote* slurred = nullptr;
    for (const ImportedNote& n : s.notes)
        if (n.pitch == 62) slurred = &n;
    ASSERT_NE(slurred, nullptr);
    // The note starts at 7/8, tick 3360, and is written as a sixteenth of 240 ticks. The slur
    // stretches it to the next note at tick 3840, which makes 480.
    EXPECT_EQ(slurred->dur, 480) << "legato: lasts until the next note of its voice";
    EXPECT_TRUE(s.notes.back().slurEnd);
}

TEST(LilyPondEvents, KeysFollowTheFirstNoteOfEachBar) {
    ImportedScore s = readLilyPondEvents(events({
        "0/1 0/1|score|1",
        "0/1 0/1|staff|1|1||",
        "0/1 0/1|note|1|1|60|1/1|-|-1",
        "1/1 0/1|bar",
        "1/1 0/1|note|1|1|60|1/1|-|-1",
        "2/1 0/1|bar",
        "2/1 0/1|note|1|1|60|1/1|-|3",
        "3/1 0/1|bar",
        "3/1 0/1|note|1|1|60|1/1|-|99",
    }));
    ASSERT_TRUE(s.keySignatures);
    // The second bar repeats -1 and adds nothing. The third starts at 2 * 3840 = 7680 with three
    // sharps. The 99 in the last bar is limited to 7, the largest number of sharps a signature can
    // have.
    EXPECT_EQ(*s.keySignatures, (std::vector<KeySignature>{{0, -1}, {7680, 3}, {11520, 7}}));
}

// Either outcome is accepted for these texts: a score, or an ImportError with a code. Any other
// exception escapes and fails the test. The texts mix missing fields, zero denominators, numbers
// too large for their type, negative lengths and bytes that are not valid UTF-8.
TEST(LilyPondEvents, DamagedLinesNeverBreakTheReader) {
    const char* damaged[] = {
        "0/1 0/1|score|1\n0/1|note|1|1|60|1/4\n",
        "0/1 0/1|note|1|1|60|1/0|-|x|finger:|art:\n",
        "x/y z|note|1|1|60|1/4|-|0\n1e400/1 0/1|note|1|1|61|1/4|-|0\n",
        "-5/1 0/1|note|1|1|60|-1/4|-|0\n0/1 0/1|time|0|0\n0/1 0/1|tempo|-3\n0/1 0/1|tempo|nan\n",
        "99999999999999999999999/1 0/1|note|1|1|60|99999999999999999999/1|-|0\n0/1 0/1|bar\n",
        "0/1 0/1|note|1|1|60|1/4|-|0\n0/1 0/1|tie|1|1\n0/1 0/1|note|1|1|60|1/4|-|0\n",
        "0/1 0/1|note|\xff\xfe|\xc3|60|1/4|-|0\n0/1 0/1|text|\xff|\xc3|\xe2\x82\n0/1 0/1|staff|\xff|\xff|\xe2|\xe2\n",
        "0/1 0/1|note|1|1|60|1/4|-|0\r\n0/1 -1/8|note|1|1|62|1/8|-|0\n0/1 -1/8|note|1|1|62|1/8|-|0\n",
        "0/1 0/1|note|1|1|60|1/4|-|0\n0/1 0/1|tremolo|1|1|1e300\n0/1 0/1|tremolo|1|1|-8\n",
    };
    for (const char* text : damaged) {
        // Each entry already holds several lines with their own line ends, so this call mainly
        // turns the bars into tabs and adds one blank line at the end.
        std::string t = events({text});
        try {
            ImportedScore s = readLilyPondEvents(t);
            for (const ImportedNote& n : s.notes) {
                // Whatever could be read must still be playable: no note starts before 0 or lasts
                // less than one tick, even where the text had a negative moment or length.
                EXPECT_GE(n.tick, 0) << t;
                EXPECT_GE(n.dur, 1) << t;
            }
        } catch (const ImportError& e) {
            EXPECT_FALSE(e.code().empty());
        }
    }
}

}  // namespace
}  // namespace plivora
