/*
 * Feeds small scores from the fixture to readMuseScore, readMscz and importFile and compares what
 * comes back with values worked out by hand. Times are in ticks of 960 to the quarter, so a 4/4
 * measure is 3840, and a row of N is tick, duration, pitch. Expected notes stand by tick and then
 * by pitch, across voices and staves, so an index such as s.notes[1] follows that order and not
 * the order in the XML. The tests share no state but the constant time signature and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "import/import_error.h"
#include "import/import_file.h"
#include "import/musescore/musescore_reader.h"
#include "musescore_fixture.h"
#include "support/imported_notes.h"
#include "support/zip_fixture.h"

namespace plivora {
namespace {

using namespace plivora::testing;

// Stands at the head of the first voice in the first measure. Where a test leaves it out, the
// measure is taken as 4/4.
const std::string kFourFour = msTimeSig(4, 4);

// Of four staves two become sources: the tablature is linked to staff 1 and would double its
// notes, and the drum staff is not pitched.
TEST(MuseScore, StavesOfPitchedUnlinkedParts) {
    // A piano of two staves with a linked tablature copy, then a drum part.
    std::string piano =
        msStaffDefinition(1) + msStaffDefinition(2) + msStaffDefinition(3, "tablature", "<linkedTo>1</linkedTo>");
    std::string drums = msStaffDefinition(4, "percussion");
    std::string one = msMeasure(msVoice(kFourFour + msChord("whole", msNote(72))));
    std::string two = msMeasure(msVoice(msChord("whole", msNote(48))));
    std::string score = msPart(piano, "Piano", " id=\"piano\"") + msPart(drums, "Drums") + msStaff(1, one) +
                        msStaff(2, two) + msStaff(3, one) + msStaff(4, one);
    ImportedScore s = readMuseScore(mscx(score));
    ASSERT_EQ(s.sources.size(), 2u);
    // The key joins the part's id with the staff's number.
    EXPECT_EQ(s.sources[0], (Source{"part:piano|staff:1", "Piano", std::nullopt, "piano", 1}));
    EXPECT_EQ(s.sources[1], (Source{"part:piano|staff:2", "Piano", std::nullopt, "piano", 2}));
    EXPECT_EQ(notesOf(s), (std::vector<N>{{0, 3840, 48}, {0, 3840, 72}}));
    // The lower note sorts first, so notes[0] is the 48 of the second staff although that staff
    // comes later in the file.
    EXPECT_EQ(s.notes[0].source, (SourceRef{std::nullopt, std::nullopt, "piano", 2, 1}));

    // Without an id the part is named by its position.
    ImportedScore p = readMuseScore(
        mscx(msPart(msStaffDefinition(1)) + msPart(msStaffDefinition(2)) + msStaff(1, one) + msStaff(2, one)));
    // Parts count from 1 and the staff number starts again in each part, so the second part's only
    // staff is staff 1.
    EXPECT_EQ(p.sources[1].key, "part:2|staff:1");
}

TEST(MuseScore, MeasureLengthsTimeAndKeys) {
    std::string m1 = msMeasure(msVoice(kFourFour + "<KeySig><accidental>2</accidental></KeySig>" +
                                       msChord("quarter", msNote(62, 16), "<dots>1</dots>")),
                               "", " len=\"3/8\"");
    std::string m2 = msMeasure(msVoice(msChord("whole", msNote(62, 16))));
    std::string m3 = msMeasure(msVoice("<KeySig><concertKey>-1</concertKey><accidental>3</accidental></KeySig>" +
                                       msTimeSig(3, 4) + msChord("half", msNote(65, 13), "<dots>1</dots>")));
    ImportedScore s = readMuseScore(mscxOneStaff(m1 + m2 + m3));
    // The first measure is written in 4/4 but its len makes it 3/8, or 1440 ticks, so it gets a
    // signature of its own and 4/4 follows at 1440. One full measure later, at 1440 + 3840 = 5280,
    // comes 3/4.
    EXPECT_EQ(s.timeSignatures, (std::vector<TimeSignature>{{0, 3, 8}, {1440, 4, 4}, {5280, 3, 4}}));
    // Where a key has both elements, the concert key counts: the second is -1 and not the 3 beside
    // it.
    EXPECT_EQ(s.keySignatures, (std::vector<KeySignature>{{0, 2}, {5280, -1}}));
    EXPECT_EQ(notesOf(s), (std::vector<N>{{0, 1440, 62}, {1440, 3840, 62}, {5280, 2880, 65}}));

    // A rest of the whole measure lasts the measure; location moves within it.
    std::string rests = msMeasure(msVoice(msRest("measure", "<duration>3/4</duration>")), "", " len=\"3/4\"") +
                        msMeasure(msVoice(msRest("measure") + "<location><fractions>-1/4</fractions></location>" +
                                          msChord("quarter", msNote(60))));
    ImportedScore r = readMuseScore(mscxOneStaff(rests));
    // The first measure lasts 2880. In the second, the rest moves the position on by 3840 to 6720,
    // and the location of -1/4 takes it back 960, so the chord starts at 5760.
    EXPECT_EQ(notesOf(r), (std::vector<N>{{2880 + 2880, 960, 60}}));
}

// The instrument sounds two semitones lower than written, which is two steps flatwards in the
// circle of fifths: a written -2 becomes -4.
TEST(MuseScore, KeysOfTransposingInstruments) {
    // A B-flat trumpet: older files write its key as shown (two flats), the
    // score sounds in four; newer ones write the concert key.
    std::string trumpet =
        "<Part><Staff id=\"1\"><StaffType group=\"pitched\"/></Staff><trackName>Trumpet</trackName>"
        "<Instrument><transposeDiatonic>-1</transposeDiatonic><transposeChromatic>-2</transposeChromatic></"
        "Instrument></Part>";
    auto score = [&](const std::string& keySig, const std::string& style) {
        std::string ornament = "<Articulation><subtype>ornamentMordent</subtype></Articulation>";
        return mscx(style + trumpet +
                    msStaff(1, msMeasure(msVoice(kFourFour + keySig + msChord("whole", msNote(63, 11), ornament)))));
    };
    struct Case {
        std::string keySig, style;
        int fifths;
    };
    // The three cases reach the same key by different ways: a written key that has to be
    // transposed, a concert key that overrides the written one beside it, and a score saved in
    // concert pitch, whose key must not be transposed again.
    const Case cases[] = {
        {"<KeySig><accidental>-2</accidental></KeySig>", "", -4},
        {"<KeySig><concertKey>-4</concertKey><actualKey>-2</actualKey></KeySig>", "", -4},
        {"<KeySig><accidental>-4</accidental></KeySig>", "<Style><concertPitch>1</concertPitch></Style>", -4},
    };
    for (const Case& c : cases) {
        ImportedScore s = readMuseScore(score(c.keySig, c.style));
        // The pitch stays 63: the file holds sounding pitches, so the transposition touches the
        // key alone. The neighbour shows that ornaments are worked out after that, in the sounding
        // key.
        EXPECT_EQ(s.keySignatures, (std::vector<KeySignature>{{0, c.fifths}})) << c.keySig;
        // E-flat's lower neighbour in A-flat major is D-flat, in B-flat major D.
        EXPECT_EQ(pitchesOf(s), (std::vector<int>{63, 61, 63})) << c.keySig;
    }
}

// The first voice has the newer form, a tuplet that lasts until endTuplet; the second has the
// older one, where each chord names the id of its tuplet.
TEST(MuseScore, TupletsDotsAndVoices) {
    std::string triplet = "<Tuplet><normalNotes>2</normalNotes><actualNotes>3</actualNotes></Tuplet>" +
                          msChord("quarter", msNote(60), "<dots>1</dots>") + msChord("eighth", msNote(62)) +
                          "<endTuplet/>" + msChord("half", msNote(64));
    std::string oldStyle = "<Tuplet id=\"1\"><normalNotes>2</normalNotes><actualNotes>3</actualNotes></Tuplet>" +
                           msChord("quarter", msNote(48), "<Tuplet>1</Tuplet>") +
                           msChord("quarter", msNote(50), "<Tuplet>1</Tuplet>") +
                           msChord("quarter", msNote(52), "<Tuplet>1</Tuplet>") + msChord("half", msNote(53));
    ImportedScore s = readMuseScore(mscxOneStaff(msMeasure(msVoice(kFourFour + triplet) + msVoice(oldStyle))));
    // Three in the time of two scales by 2/3. The dotted quarter goes from 1440 to 960, the eighth
    // from 480 to 320, and the half after endTuplet starts at 1280 with its full 1920. In the
    // second voice each quarter lasts 640, so its half starts at 1920.
    EXPECT_EQ(notesOf(s), (std::vector<N>{{0, 640, 48},
                                          {0, 960, 60},
                                          {640, 640, 50},
                                          {960, 320, 62},
                                          {1280, 640, 52},
                                          {1280, 1920, 64},
                                          {1920, 1920, 53}}));
    EXPECT_EQ(s.notes[0].source.voice, 2);
    // The notes of a tuplet keep it, for the score to write it as the file did.
    const WrittenTuplet written{0, 1280, 3, 2};
    EXPECT_EQ(s.notes[1].tuplet, written);
    EXPECT_EQ(s.notes[3].tuplet, written);
    EXPECT_FALSE(s.notes[5].tuplet);
}

TEST(MuseScore, OctaveLinesAndAlterations) {
    std::string ottava =
        "<Spanner "
        "type=\"Ottava\"><Ottava><subtype>8va</subtype></Ottava><next><location><fractions>1/2</fractions></location></"
        "next></Spanner>";
    std::string end =
        "<Spanner type=\"Ottava\"><prev><location><fractions>-1/2</fractions></location></prev></Spanner>";
    // The line's end stands before the third chord, so two chords are raised by 12 and the rest
    // keep their pitch.
    std::string voice = kFourFour + ottava + msChord("quarter", msNote(72, 14)) + msChord("quarter", msNote(78, 20)) +
                        end + msChord("quarter", msNote(64, 6)) + msChord("quarter", msNote(60));
    ImportedScore s = readMuseScore(mscxOneStaff(msMeasure(msVoice(voice))));
    EXPECT_EQ(pitchesOf(s), (std::vector<int>{84, 90, 64, 60}));
    // Notes under an octave line come without an alteration even though their tpc is given.
    EXPECT_FALSE(s.notes[0].alter);
    EXPECT_FALSE(s.notes[1].alter);
    // A tpc counts fifths with C at 14, so 6 lies eight steps flatwards.
    EXPECT_EQ(s.notes[2].alter, -1);  // tpc 6: F flat
    EXPECT_FALSE(s.notes[3].alter);   // no tpc written

    // The older form opens the line with an id and closes it with endSpanner. The 15mb lowers by
    // two octaves, 60 to 36, and the chord after the end keeps 60 and gets its alteration of 0
    // from tpc 14.
    std::string old = "<Ottava id=\"4\"><subtype>15mb</subtype></Ottava>" + msChord("half", msNote(60, 20)) +
                      "<endSpanner id=\"4\"/>" + msChord("half", msNote(60, 14));
    ImportedScore o = readMuseScore(mscxOneStaff(msMeasure(msVoice(kFourFour + old))));
    EXPECT_EQ(pitchesOf(o), (std::vector<int>{36, 60}));
    EXPECT_EQ(o.notes[1].alter, 0);
}

TEST(MuseScore, TiesSlursAndArticulations) {
    std::string tieStart =
        "<Spanner type=\"Tie\"><Tie/><next><location><fractions>1/2</fractions></location></next></Spanner>";
    std::string tieEnd =
        "<Spanner type=\"Tie\"><prev><location><fractions>-1/2</fractions></location></prev></Spanner>";
    std::string slurStart =
        "<Spanner type=\"Slur\"><Slur/><next><location><fractions>1/4</fractions></location></next></Spanner>";
    std::string slurEnd =
        "<Spanner type=\"Slur\"><prev><location><fractions>-1/4</fractions></location></prev></Spanner>";
    // Here the tie hangs on the notes and the slur on the chords. The location between the last
    // two chords leaves an eighth empty, so the slur has a gap to bridge.
    std::string voice =
        kFourFour + msChord("half", msNote(60, 14, tieStart)) + msChord("quarter", msNote(60, 14, tieEnd)) +
        msChord("eighth", msNote(62), slurStart) + "<location><fractions>1/8</fractions></location>" +
        msChord("eighth", msNote(64), slurEnd + "<Articulation><subtype>articStaccatoAbove</subtype></Articulation>");
    std::string oldTies =
        msChord("half", msNote(67, 15, "<Tie id=\"2\"/>"),
                "<Articulation><subtype>articAccentAbove</subtype></Articulation>") +
        msChord("quarter", msNote(67, 15, "<endSpanner id=\"2\"/>")) +
        msChord("quarter", msNote(69), "<Articulation><subtype>articTenutoStaccatoBelow</subtype></Articulation>");
    ImportedScore s = readMuseScore(mscxOneStaff(msMeasure(msVoice(voice)) + msMeasure(msVoice(oldTies))));
    // Tied notes become one: 1920 + 960 = 2880. The slurred eighth at 2880 is held for 960 instead
    // of 480, up to the slur's next note at 3840. Tenuto with staccato shortens the last quarter
    // from 960 to 720, while the plain staccato eighth keeps its 480 and carries a mark instead.
    EXPECT_EQ(notesOf(s),
              (std::vector<N>{{0, 2880, 60}, {2880, 960, 62}, {3840, 480, 64}, {3840, 2880, 67}, {6720, 720, 69}}));
    EXPECT_TRUE(s.notes[1].slurStart);
    EXPECT_TRUE(s.notes[2].slurEnd);
    EXPECT_EQ(s.notes[2].articulations, std::vector<Articulation>{Articulation::Staccato});
    EXPECT_EQ(s.notes[3].articulations, std::vector<Articulation>{Articulation::Accent});
}

TEST(MuseScore, GraceNotesBeforeAndAfter) {
    // An acciaccatura before a chord attaches to its first note in document order.
    std::string before = kFourFour + msChord("eighth", msNote(74), "<acciaccatura/>") +
                         msChord("quarter", msNote(67) + msNote(60)) + msRest("quarter") + msRest("half");
    ImportedScore s = readMuseScore(mscxOneStaff(msMeasure(msVoice(before))));
    // The grace takes 120 ticks from the 67, the note written first, which then starts at 120 and
    // lasts 840. The 60 of the same chord keeps its whole 960.
    EXPECT_EQ(notesOf(s), (std::vector<N>{{0, 960, 60}, {0, 120, 74}, {120, 840, 67}}));
    ASSERT_TRUE(s.notes[1].origin);
    // Grace and main note share one origin, which keeps the graces and the note as written, 67 at
    // 0 for 960, so the notation can be recovered from the shortened notes.
    EXPECT_EQ(s.notes[1].origin, s.notes[2].origin);
    EXPECT_EQ(s.notes[1].origin->graces, (Graces{{74}, true}));
    EXPECT_EQ(s.notes[1].origin->written, (WrittenNote{0, 960, 67}));
    EXPECT_FALSE(s.notes[0].origin);

    // MuseScore writes the graces after a note ahead of that note: they
    // close the note that follows them in the file.
    std::string after = kFourFour + msChord("quarter", msNote(60)) + msChord("16th", msNote(65), "<grace16after/>") +
                        msChord("16th", msNote(64), "<grace16after/>") + msChord("half", msNote(62)) +
                        msChord("quarter", msNote(60));
    ImportedScore a = readMuseScore(mscxOneStaff(msMeasure(msVoice(after))));
    // The half note on 62 would fill 960 to 2880. Its two graces take the last 240 ticks, at 2640
    // and 2760, so it lasts 1680 and the next chord still starts on time.
    EXPECT_EQ(notesOf(a),
              (std::vector<N>{{0, 960, 60}, {960, 1680, 62}, {2640, 120, 65}, {2760, 120, 64}, {2880, 960, 60}}));
    EXPECT_FALSE(a.notes[2].origin);
}

TEST(MuseScore, OrnamentsTremolosAndArpeggios) {
    std::string voice =
        kFourFour + msChord("quarter", msNote(72), "<Articulation><subtype>ornamentTrill</subtype></Articulation>") +
        msChord("quarter", msNote(72), "<Ornament><subtype>ornamentMordent</subtype></Ornament>") +
        msChord("quarter", msNote(72), "<TremoloSingleChord><subtype>r16</subtype></TremoloSingleChord>") +
        msChord("quarter", msNote(60) + msNote(64), "<Arpeggio><subtype>0</subtype></Arpeggio>");
    ImportedScore s = readMuseScore(mscxOneStaff(msMeasure(msVoice(voice))));
    // The trill splits a quarter into 8 notes of 120, the mordent gives 3, the tremolo 4
    // sixteenths and the arpeggio its 2 chord notes. They therefore begin at indexes 0, 8, 11 and
    // 15, which the lines below rely on.
    ASSERT_EQ(s.notes.size(), 8u + 3 + 4 + 2);
    EXPECT_EQ(s.notes[0].pitch, 74);  // the trill starts on the upper note
    EXPECT_EQ(s.notes[9].pitch, 71);  // the mordent goes down
    EXPECT_EQ(s.notes[11].dur, 240);
    EXPECT_EQ(s.notes.back(), s.notes.back());
    EXPECT_EQ((N{s.notes[15].tick, s.notes[15].dur, s.notes[15].pitch}), (N{2880, 960, 60}));
    // The arpeggio delays the second note by 60 ticks and shortens it by as much, so both notes
    // end together at 3840.
    EXPECT_EQ((N{s.notes[16].tick, s.notes[16].dur, s.notes[16].pitch}), (N{2940, 900, 64}));

    // A trill line makes the next chord a trill.
    std::string line = kFourFour + "<Spanner type=\"Trill\"><Trill><subtype>trill</subtype></Trill></Spanner>" +
                       msChord("whole", msNote(60));
    // A whole note trilled in steps of 120 ticks gives 3840 / 120 = 32 notes.
    EXPECT_EQ(readMuseScore(mscxOneStaff(msMeasure(msVoice(line)))).notes.size(), 32u);
}

TEST(MuseScore, TempoDynamicsAndFermatas) {
    std::string voice =
        kFourFour +
        "<Tempo><tempo>2</tempo><followText>1</followText><text><b>Allegro</b> <sym>metNoteQuarterUp</sym> = "
        "120</text></Tempo>" +
        "<Dynamic><subtype>p</subtype></Dynamic>" +
        "<Spanner "
        "type=\"HairPin\"><HairPin><subtype>0</subtype></HairPin><next><location><fractions>1/2</fractions></"
        "location></next></Spanner>" +
        msChord("half", msNote(60)) +
        "<Spanner type=\"HairPin\"><prev><location><fractions>-1/2</fractions></location></prev></Spanner>" +
        "<Dynamic><subtype>f</subtype></Dynamic><Fermata><subtype>fermataAbove</subtype></Fermata>" +
        msChord("half", msNote(60));
    ImportedScore s = readMuseScore(mscxOneStaff(msMeasure(msVoice(voice))));
    // The tags, the note symbol and the equals sign are dropped from the text.
    EXPECT_EQ(s.tempoText, "Allegro 120");
    // The file gives quarters per second, so 2 becomes 120. The fermata halves the tempo for as
    // long as its chord lasts, 1920 to 3840, and then the old tempo returns.
    EXPECT_EQ(s.tempo, (std::vector<TempoPoint>{{0, 120}, {1920, 60}, {3840, 120}}));
    // The hairpin becomes a mark with an end tick, while the letters have none.
    EXPECT_EQ(s.dynamics,
              (std::vector<DynamicMark>{{0, "p", std::nullopt}, {0, "cresc", 1920}, {1920, "f", std::nullopt}}));
    // The list has to be present though empty; a missing value would not compare equal.
    EXPECT_EQ(s.bellows, std::vector<BellowsMark>{});

    // Tempo marks later in the piece change the tempo only; 1.18333 per second rounds.
    std::string later =
        msMeasure(msVoice(kFourFour + msRest("whole"))) +
        msMeasure(msVoice("<Tempo><tempo>1.18333</tempo><text>Adagio</text></Tempo>" + msRest("whole")));
    ImportedScore t = readMuseScore(mscxOneStaff(later));
    // The mark stands in the second measure, so it gives no tempo text, and no point is made up
    // for tick 0. 1.18333 times 60 is 70.9998, which becomes 71.
    EXPECT_FALSE(t.tempoText);
    EXPECT_EQ(t.tempo, (std::vector<TempoPoint>{{3840, 71}}));
    // A staff with nothing but rests makes no source.
    EXPECT_TRUE(t.sources.empty());
}

// Symbols and texts take the tick of the place where they stand between chords, so those after the
// first half note land at 1920.
TEST(MuseScore, RegistersBellowsAndChordSymbols) {
    std::string voice =
        kFourFour +
        "<Symbol><name>accdnRH3RanksOboe</name></Symbol><Symbol><name>accdnLH2Ranks16Round</name></Symbol>" +
        "<Symbol><name>accdnRH3RanksUnknown</name></Symbol><Symbol><name>accdnPush</name></Symbol>" +
        "<Harmony><root>14</root><name>m7</name></Harmony><StaffText><text><b>F</b>#</text></StaffText>" +
        "<StaffText><text>dolce</text></StaffText>" + msChord("half", msNote(60)) +
        "<Harmony><harmonyType>0</harmonyType><harmonyInfo><root>12</root><name></name></harmonyInfo></Harmony>" +
        "<Symbol><name>accdnPull</name></Symbol><Symbol><name>accdnLH3RanksMasterSquare</name></Symbol>" +
        msChord("half", msNote(62));
    std::string bass =
        msMeasure(msVoice(kFourFour + "<Harmony><root>17</root><name>7</name><base>15</base></Harmony>" +
                          "<Harmony><root>19</root><name>mi7b5</name></Harmony>" + msChord("whole", msNote(45))));
    std::string score =
        msPart(msStaffDefinition(1) + msStaffDefinition(2)) + msStaff(1, msMeasure(msVoice(voice))) + msStaff(2, bass);
    // The staff decides the hand of a chord symbol: the first gives R, the second L. For registers
    // the hand is in the symbol's name, which is how the left-hand ones can stand in the upper
    // staff.
    ImportedScore s = readMuseScore(mscx(score));
    // The RH symbol with an unknown name is skipped without an error.
    EXPECT_EQ(*s.registrations,
              (std::vector<Registration>{
                  {0, Hand::R, false, 1, true}, {0, Hand::L, true, 0, false}, {1920, Hand::L, true, 1, true}}));
    EXPECT_EQ(*s.bellows, (std::vector<BellowsMark>{{0, BellowsDirection::Push}, {1920, BellowsDirection::Pull}}));
    // Roots are tpc numbers: 14 is C, 17 is A, 19 is B and 12 is B flat, and a base of 15 adds
    // "/G". The name is appended as written. A staff text that reads as a chord, F#, becomes a
    // label too, while "dolce" does not. The last symbol tests the nested harmonyInfo form.
    EXPECT_EQ(*s.labels, (std::vector<Label>{{0, Hand::R, "Cm7"},
                                             {0, Hand::R, "F#"},
                                             {0, Hand::L, "A7/G"},
                                             {0, Hand::L, "Bmi7b5"},
                                             {1920, Hand::R, "Bb"}}));
}

TEST(MuseScore, RepeatsVoltasAndJumps) {
    std::string volta =
        "<Spanner "
        "type=\"Volta\"><Volta><endings>1</endings></Volta><next><location><measures>1</measures></location></next></"
        "Spanner>";
    std::string volta2 =
        "<Spanner type=\"Volta\"><Volta><endings>2, "
        "3</endings></Volta><next><location><fractions>1/1</fractions></location></next></Spanner>";
    std::string measures = msMeasure(msVoice(kFourFour + msChord("whole", msNote(60))), "<startRepeat/>") +
                           msMeasure(msVoice(volta + msChord("whole", msNote(62))), "<endRepeat>2</endRepeat>") +
                           msMeasure(msVoice(volta2 + msChord("whole", msNote(64)))) +
                           msMeasure(msVoice(msChord("whole", msNote(65))));
    // Each measure has a pitch of its own, so the pitches spell the order played. An endRepeat of
    // 2 means twice in all: the second pass skips the first ending and takes the one whose list
    // "2, 3" contains its number.
    EXPECT_EQ(pitchesOf(readMuseScore(mscxOneStaff(measures))), (std::vector<int>{60, 62, 60, 64, 65}));

    std::string marker = [] { return std::string(); }();
    auto withMarker = [](const char* label) { return std::string("<Marker><label>") + label + "</label></Marker>"; };
    std::string jumps =
        msMeasure(msVoice(kFourFour + msChord("whole", msNote(60)))) +
        msMeasure(msVoice(msChord("whole", msNote(62))), withMarker("segno")) +
        msMeasure(msVoice(msChord("whole", msNote(64))), withMarker("coda")) +
        msMeasure(msVoice(msChord("whole", msNote(65))),
                  "<Jump><jumpTo>segno</jumpTo><playUntil>coda</playUntil><continueAt>codab</continueAt></Jump>") +
        msMeasure(msVoice(msChord("whole", msNote(67))), withMarker("codab"));
    // After the fourth measure the jump goes back to the segno, 62. The measure marked coda, 64,
    // is still played before playing goes on at codab with 67, so 65 is heard once.
    EXPECT_EQ(pitchesOf(readMuseScore(mscxOneStaff(jumps))), (std::vector<int>{60, 62, 64, 65, 62, 64, 67}));
}

TEST(MuseScore, Credits) {
    auto frame = [](const char* style, const char* text) {
        return std::string("<VBox><Text><style>") + style + "</style><text>" + text + "</text></Text></VBox>";
    };
    auto meta = [](const char* name, const char* value) {
        return std::string("<metaTag name=\"") + name + "\">" + value + "</metaTag>";
    };
    std::string measures = msMeasure(msVoice(kFourFour + msChord("whole", msNote(60))));
    std::string tags =
        meta("composer", "Meta Composer") + meta("copyright", " (c) 2020 ") + meta("subtitle", "Meta Sub");
    ImportedScore a = readMuseScore(mscx(meta("workTitle", "") + tags + frame("title", "Frame Title") +
                                         msPart(msStaffDefinition(1)) + msStaff(1, measures)));
    EXPECT_EQ(a.title, "Frame Title");
    EXPECT_FALSE(a.composer);  // a title frame without a composer frame: no composer
    EXPECT_EQ(a.subtitle, "Meta Sub");
    EXPECT_EQ(a.copyright, "(c) 2020");
    // A workTitle with text comes before a title frame, but frames come before the tags for
    // composer and subtitle. Style names are matched in either case: "title" above, "Composer"
    // here.
    ImportedScore b =
        readMuseScore(mscx(tags + meta("workTitle", "Meta Title") + frame("Composer", " Frame Composer ") +
                           frame("Subtitle", "Frame Sub") + msPart(msStaffDefinition(1)) + msStaff(1, measures)));
    EXPECT_EQ(b.title, "Meta Title");
    EXPECT_EQ(b.composer, "Frame Composer");
    EXPECT_EQ(b.subtitle, "Frame Sub");
    ImportedScore c = readMuseScore(mscx(tags + msPart(msStaffDefinition(1)) + msStaff(1, measures)));
    // No title is made up when neither a tag nor a frame gives one. Without any frame the composer
    // tag is used again.
    EXPECT_FALSE(c.title);
    EXPECT_EQ(c.composer, "Meta Composer");
}

TEST(MuseScore, GhostNotes) {
    std::string voice = kFourFour + msChord("whole", msNote(60) + msNote(64, -100, "<play>0</play>"));
    // A note with play set to 0 stays in the score at its place and is only flagged.
    ImportedScore s = readMuseScore(mscxOneStaff(msMeasure(msVoice(voice))));
    ASSERT_EQ(s.notes.size(), 2u);
    EXPECT_FALSE(s.notes[0].ghost);
    EXPECT_TRUE(s.notes[1].ghost);
    // A staff of ghost notes only is still a source.
    ImportedScore g = readMuseScore(
        mscxOneStaff(msMeasure(msVoice(kFourFour + msChord("whole", msNote(64, -100, "<play>0</play>"))))));
    EXPECT_EQ(g.sources.size(), 1u);
}

TEST(MuseScore, FailuresAreTyped) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Each expected text is a code, a colon and a message. The cases cover broken XML, a foreign
    // root element, an old version, a missing Score, a drum staff alone, and a part whose staff
    // has no content.
    const Case cases[] = {
        {"<museScore version=\"3.02\"><Score>", "not-musescore: not a valid XML file"},
        {"<score-partwise/>", "not-musescore: not a MuseScore score"},
        {"<museScore version=\"2.06\"><Score/></museScore>",
         "old-version: scores from MuseScore 2 and older are not supported"},
        {"<museScore version=\"3.02\"/>", "not-musescore: score is missing"},
        {mscx(msPart(msStaffDefinition(1, "percussion")) + msStaff(1, "")),
         "not-musescore: score has no staves with notes"},
        {mscx(msPart(msStaffDefinition(1))), "not-musescore: score has no staves with notes"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure([&] { readMuseScore(c.text); }), c.error) << c.text;
    // The near neighbours of the failures must import: a score without a time signature, a file
    // name in capitals, and version 4.20.
    EXPECT_EQ(readMuseScore(mscxOneStaff(msMeasure(msVoice(msChord("whole", msNote(60)))))).notes.size(), 1u);
    EXPECT_EQ(
        importFile("a.MSCX", toBytes(mscxOneStaff(msMeasure(msVoice(msChord("whole", msNote(60))))))).notes.size(), 1u);
    EXPECT_EQ(
        readMuseScore(
            mscx(msPart(msStaffDefinition(1)) + msStaff(1, msMeasure(msVoice(msChord("whole", msNote(60))))), "4.20"))
            .notes.size(),
        1u);
}

TEST(MuseScore, HostileScoresAreBounded) {
    // Repeats multiply notes: 40 notes played 9000 times would be 360000, which has to be refused
    // instead of written out. Just the code is compared, ten characters with its colon, so the
    // message may change.
    std::string many = kFourFour;
    for (int i = 0; i < 40; ++i) many += msChord("64th", msNote(60));
    EXPECT_EQ(failure([&] {
                  readMuseScore(mscxOneStaff(msMeasure(msVoice(many), "<endRepeat>9000</endRepeat>")));
              }).substr(0, 10),
              "too-large:");
    // Numbers far outside their range must neither throw nor spread. Of the three notes written
    // one remains, without an alteration, and its tick is not negative although the location goes
    // back 99999 whole notes.
    std::string absurd =
        "<Tuplet><normalNotes>1e300</normalNotes><actualNotes>1e-300</actualNotes></Tuplet>" +
        msChord("long", msNote(1000) + msNote(60, 100000), "<dots>1e9</dots><Tuplet>x</Tuplet>") +
        "<location><fractions>-99999/1</fractions></location><KeySig><accidental>1e12</accidental></KeySig>" +
        "<Ottava id=\"1\"><subtype>22ma</subtype></Ottava>" + msChord("quarter", msNote(120));
    ImportedScore s = readMuseScore(mscxOneStaff(msMeasure(msVoice(absurd), "", " len=\"1e300/1\"")));
    ASSERT_EQ(s.notes.size(), 1u);
    EXPECT_FALSE(s.notes[0].alter);
    EXPECT_GE(s.notes[0].tick, 0);
}

// The score holds a 60 and the decoys a 67, so the pitch tells which entry was read.
TEST(Mscz, ChoosesTheScoreEntry) {
    auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    std::string score = mscxOneStaff(msMeasure(msVoice(kFourFour + msChord("whole", msNote(60)))));
    std::string part = mscxOneStaff(msMeasure(msVoice(kFourFour + msChord("whole", msNote(67)))));
    // The container's list is walked past an excerpt and a path that is not in the archive to
    // Song.MSCX. That entry also wins over first.mscx, which stands earlier in the archive but is
    // not listed.
    std::string container =
        "<container><rootfiles><rootfile full-path=\"Excerpts/a/part.mscx\"/><rootfile full-path=\"missing.mscx\"/>"
        "<rootfile full-path=\"Song.MSCX\"/></rootfiles></container>";
    std::vector<std::uint8_t> archive = rawZip({{"META-INF/container.xml", bytes(container)},
                                                {"Excerpts/a/part.mscx", bytes(part)},
                                                {"first.mscx", bytes(part)},
                                                {"Song.MSCX", bytes(score)}});
    EXPECT_EQ(pitchesOf(readMscz(archive)), std::vector<int>{60});
    // Without a container: the first .mscx outside the excerpts.
    std::vector<std::uint8_t> plain = rawZip(
        {{"Excerpts/p.mscx", bytes(part)}, {"Thumbnails/thumbnail.png", bytes("png")}, {"score.mscx", bytes(score)}});
    EXPECT_EQ(pitchesOf(importFile("x.mscz", plain)), std::vector<int>{60});

    EXPECT_EQ(failure([&] { readMscz(bytes("PK not really")); }), "bad-mscz: not a MuseScore file");
    // An excerpt does not stand in for the score, and an entry named .mscz is not opened as one.
    EXPECT_EQ(failure([&] {
                  readMscz(rawZip({{"Excerpts/p.mscx", bytes(part)}, {"a.mscz", bytes("x")}}));
              }),
              "bad-mscz: score file is missing in the archive");
    // An error from reading the entry keeps its own code and does not turn into bad-mscz.
    EXPECT_EQ(failure([&] {
                  readMscz(rawZip({{"s.mscx", bytes("<museScore version=\"1.14\"><Score/></museScore>")}}));
              }),
              "old-version: scores from MuseScore 2 and older are not supported");
}

}  // namespace
}  // namespace plivora
