/*
 * Checks the MusicXML reader from the outside: each test builds a small score as text, reads it
 * and compares the imported notes, marks and credits with values worked out by hand. Expected
 * times are in ticks at 960 per quarter, so a 4/4 bar is 3840 ticks. Scores go through
 * readMusicXml directly, through readMxl when zipped, or through importFile, which picks the
 * reader by file name. Later tests cover typed errors, limits on huge input and the choice of the
 * entry inside an archive.
 */
#include <gtest/gtest.h>

#include <functional>

#include "import/import_error.h"
#include "import/import_file.h"
#include "import/musicxml/musicxml_reader.h"
#include "musicxml_fixture.h"
#include "support/imported_notes.h"
#include "support/zip_fixture.h"

namespace plivora {
namespace {

using namespace plivora::testing;

// With divisions 1 a duration counts quarters, so xmlNote("C4", 2) lasts 1920 ticks. Most tests
// below start their first measure with this.
const std::string kQuarterFourFour = xmlAttributes(1);

TEST(MusicXml, DurationsDivisionsAndTheMeasureGrid) {
    // Divisions 2: a note of duration 1 is an eighth. The pick-up bar of one
    // quarter is written under 4/4 and gets 1/4.
    ImportedScore s = readMusicXml(xmlOnePart(xmlMeasure(xmlAttributes(2) + xmlNote("C4", 1) + xmlNote("D4", 1), "0") +
                                              xmlMeasure(xmlNote("E4", 8), "1")));
    // N holds start tick, length in ticks and MIDI pitch. With divisions 2 a duration of 1 is 960
    // / 2 = 480 ticks, and E4's 8 is 8 / 2 * 960 = 3840.
    EXPECT_EQ(notesOf(s), (std::vector<N>{{0, 480, 60}, {480, 480, 62}, {960, 3840, 64}}));
    // The pick-up bar gets its own signature from its real length, so the written 4/4 only begins
    // at tick 960.
    EXPECT_EQ(s.timeSignatures, (std::vector<TimeSignature>{{0, 1, 4}, {960, 4, 4}}));
    EXPECT_EQ(s.ppq, 960);

    // Chords start together; backup and forward move within the measure;
    // the longest part decides the measure's length; a divisions change
    // applies from where it is written.
    std::string voices = xmlAttributes(1) + xmlNote("C5", 2) + xmlNote("E5", 2, "<chord/>") + xmlNote("D5", 2) +
                         "<backup><duration>4</duration></backup>" + "<forward><duration>1</duration></forward>" +
                         xmlNote("C3", 1, "", "") + "<attributes><divisions>2</divisions></attributes>" +
                         xmlNote("G3", 1);
    // A4 has no attributes of its own: divisions 2 carries over from the measure before, so its
    // duration 8 is four quarters, not eight.
    ImportedScore v = readMusicXml(xmlOnePart(xmlMeasure(voices) + xmlMeasure(xmlNote("A4", 8))));
    // The backup of 4 returns to tick 0 and the forward of 1 moves to 960, where C3 starts. G3
    // comes after the change to divisions 2, so it lasts 480. The cursor ends at 2400, but D5
    // reaches 3840 and that is where the next measure starts.
    EXPECT_EQ(notesOf(v),
              (std::vector<N>{
                  {0, 1920, 72}, {0, 1920, 76}, {960, 960, 48}, {1920, 480, 55}, {1920, 1920, 74}, {3840, 3840, 69}}));
}

TEST(MusicXml, PitchesTranspositionAndAlterations) {
    // A B flat clarinet: it sounds two semitones below what is written.
    std::string clarinet = "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>";
    ImportedScore s = readMusicXml(xmlOnePart(
        xmlMeasure(xmlAttributes(1, 4, 4, clarinet) + xmlNote("D4", 1) + xmlNote("F#4", 1) + xmlNote("C4", 2))));
    // Imported pitches are the sounding ones: written D4 is 62 and becomes 60, F#4 goes from 66 to
    // 64 and C4 from 60 to 58.
    EXPECT_EQ(notesOf(s), (std::vector<N>{{0, 960, 60}, {960, 960, 64}, {1920, 1920, 58}}));
    // A transposed part carries no alteration on its notes, not even on the written F#4, since the
    // spelling belongs to the written pitch.
    for (const ImportedNote& n : s.notes) EXPECT_FALSE(n.alter);

    // The written key sounds transposed too: the clarinet's D major is C major,
    // and its trills take their neighbours from the key that sounds.
    std::string inD = xmlAttributes(1, 4, 4, "<key><fifths>2</fifths></key>" + clarinet) +
                      xmlNote("D5", 4, "", "<ornaments><inverted-mordent/></ornaments>");
    ImportedScore d = readMusicXml(xmlOnePart(xmlMeasure(inD)));
    // Two semitones down takes two fifths off the key: 2 - 2 = 0.
    EXPECT_EQ(d.keySignatures, (std::vector<KeySignature>{{0, 0}}));
    EXPECT_EQ(pitchesOf(d), (std::vector<int>{72, 74, 72}));  // C, D, C: not C sharp
    // Seven semitones down is one fifth lower, so the written key of one sharp becomes 1 - 1 = 0.
    // The diatonic element is left out here, so the key must follow from the chromatic value
    // alone.
    std::string hornInF = "<key><fifths>1</fifths></key><transpose><chromatic>-7</chromatic></transpose>";
    ImportedScore f = readMusicXml(xmlOnePart(xmlMeasure(xmlAttributes(1, 4, 4, hornInF) + xmlNote("C5", 4))));
    EXPECT_EQ(f.keySignatures, (std::vector<KeySignature>{{0, 0}}));

    // octave-change counts whole octaves on top of the chromatic value: 64 + 0 - 12 = 52.
    std::string octaveDown = "<transpose><chromatic>0</chromatic><octave-change>-1</octave-change></transpose>";
    ImportedScore g = readMusicXml(xmlOnePart(xmlMeasure(xmlAttributes(1, 4, 4, octaveDown) + xmlNote("E4", 4))));
    EXPECT_EQ(notesOf(g), (std::vector<N>{{0, 3840, 52}}));

    ImportedScore a = readMusicXml(
        xmlOnePart(xmlMeasure(kQuarterFourFour + xmlNote("Bb3", 1) + xmlNote("C#5", 1) + xmlNote("E4", 2))));
    EXPECT_EQ(notesOf(a), (std::vector<N>{{0, 960, 58}, {960, 960, 73}, {1920, 1920, 64}}));
    // Without a transposition the written alteration is kept, and a natural note reports 0.
    EXPECT_EQ(a.notes[0].alter, -1);
    EXPECT_EQ(a.notes[1].alter, 1);
    EXPECT_EQ(a.notes[2].alter, 0);
    // The notes name no staff and no voice, and both default to 1.
    EXPECT_EQ(a.notes[0].source, (SourceRef{std::nullopt, std::nullopt, "P1", 1, 1}));
}

TEST(MusicXml, TiesAcrossMeasuresAndVoices) {
    std::string tieStart = "<tie type=\"start\"/>", tieStop = "<tie type=\"stop\"/>";
    // The tie chain is 2 + 1 + 1 quarters: it starts at 1920, crosses the barline at 3840 and ends
    // at 5760. The middle note both stops and starts a tie, so the stop has to be handled without
    // closing the chain. The last G4 has the same pitch but no tie, so it must stay a separate
    // note.
    ImportedScore s = readMusicXml(
        xmlOnePart(xmlMeasure(kQuarterFourFour + "<note><rest/><duration>2</duration></note>" +
                              xmlNote("G4", 2, tieStart, "<tied type=\"start\"/>")) +
                   xmlMeasure(xmlNote("G4", 1, tieStop + tieStart, "<tied type=\"stop\"/><tied type=\"start\"/>") +
                              xmlNote("G4", 1, tieStop) + xmlNote("G4", 2))));
    EXPECT_EQ(notesOf(s), (std::vector<N>{{1920, 3840, 67}, {5760, 1920, 67}}));

    // A stop without an open tie starts a new note; ties stay in their voice.
    std::string v2 = "<voice>2</voice>";
    ImportedScore t = readMusicXml(xmlOnePart(
        xmlMeasure(kQuarterFourFour + xmlNote("C4", 2, tieStop) + xmlNote("C4", 2, tieStart + "<voice>1</voice>") +
                   "<backup><duration>2</duration></backup>" + xmlNote("C4", 2, "<voice>2</voice>" + tieStop)) +
        xmlMeasure(xmlNote("C4", 4, "<voice>1</voice>" + tieStop))));
    // The first C4 has a stop with nothing open and stands alone for 1920 ticks. The voice 1 note
    // at 1920 is tied into the next measure: 1920 + 3840 = 5760. The voice 2 note starts at the
    // same tick with the same pitch and a stop, yet it must not take over voice 1's open tie.
    EXPECT_EQ(notesOf(t), (std::vector<N>{{0, 1920, 60}, {1920, 5760, 60}, {1920, 1920, 60}}));
    EXPECT_EQ(t.notes[1].source.voice, 1);
}

TEST(MusicXml, SlursMakeNotesLegato) {
    // Slur 2 opens under slur 1; where 1 stops, the note is not legato, the
    // next still is (2 is open), and it reaches the following note.
    auto slur = [](const char* type, int number) {
        return std::string("<slur type=\"") + type + "\" number=\"" + std::to_string(number) + "\"/>";
    };
    // The notes touch each other here, so legato could not lengthen them. This score is used for
    // the slur flags only.
    std::string m = kQuarterFourFour + xmlNote("C4", 1, "<type>eighth</type>", slur("start", 1)) +
                    "<forward><duration>0</duration></forward>" + xmlNote("D4", 1, "", slur("start", 2)) +
                    xmlNote("E4", 1, "", slur("stop", 1)) + xmlNote("F4", 1);
    std::string short1 = kQuarterFourFour;
    ImportedScore s =
        readMusicXml(xmlOnePart(xmlMeasure(m) + xmlMeasure(xmlNote("G4", 2, "", slur("stop", 2)) + xmlRest(2))));
    // The assertion ends the test on a wrong count, before the indexing below could run past the
    // end.
    ASSERT_EQ(s.notes.size(), 5u);
    // Slur 1 runs from C4 to E4, and slur 2 from D4 over the barline to G4. The flags sit on the
    // notes that carry the slur elements.
    EXPECT_TRUE(s.notes[0].slurStart);
    EXPECT_TRUE(s.notes[2].slurEnd);
    EXPECT_TRUE(s.notes[4].slurEnd);

    // Legato reaches the next start in the voice: written short notes with gaps.
    std::string gaps = kQuarterFourFour + "<attributes><divisions>4</divisions></attributes>" +
                       xmlNote("C4", 1, "", slur("start", 1)) + "<forward><duration>3</duration></forward>" +
                       xmlNote("D4", 1) + "<forward><duration>3</duration></forward>" +
                       xmlNote("E4", 1, "", slur("stop", 1)) + "<forward><duration>3</duration></forward>" +
                       xmlNote("F4", 1) + "<forward><duration>3</duration></forward>";
    ImportedScore g = readMusicXml(xmlOnePart(xmlMeasure(gaps)));
    // C4 and D4 lie under the open slur and are stretched from 240 to 960, up to the next start.
    // E4 carries the stop and keeps its written 240, as does F4, which is outside the slur.
    EXPECT_EQ(notesOf(g), (std::vector<N>{{0, 960, 60}, {960, 960, 62}, {1920, 240, 64}, {2880, 240, 65}}));
}

// Slurs are told apart by number, so the stop of slur 1 must not close slur 2.
TEST(MusicXml, OverlappingSlurNumbers) {
    auto slur = [](const char* type, int number) {
        return std::string("<slur type=\"") + type + "\" number=\"" + std::to_string(number) + "\"/>";
    };
    std::string m = "<attributes><divisions>4</divisions></attributes>" + xmlNote("C4", 1, "", slur("start", 1)) +
                    "<forward><duration>3</duration></forward>" + xmlNote("D4", 1, "", slur("start", 2)) +
                    "<forward><duration>3</duration></forward>" + xmlNote("E4", 1, "", slur("stop", 1)) +
                    "<forward><duration>3</duration></forward>" + xmlNote("F4", 1, "", slur("stop", 2)) +
                    "<forward><duration>3</duration></forward>";
    ImportedScore s = readMusicXml(xmlOnePart(xmlMeasure(m)));
    // C and D are legato; E (slur 1 stops) is not; F ends slur 2.
    EXPECT_EQ(notesOf(s), (std::vector<N>{{0, 960, 60}, {960, 960, 62}, {1920, 240, 64}, {2880, 240, 65}}));
}

TEST(MusicXml, ArticulationsFingeringsAndGhosts) {
    auto art = [](const char* name) { return std::string("<articulations><") + name + "/></articulations>"; };
    std::string m = kQuarterFourFour + xmlNote("C4", 1, "", art("staccato")) +
                    xmlNote("D4", 1, "", art("detached-legato") + "<technical><fingering>3</fingering></technical>") +
                    xmlNote("E4", 1, "", "<articulations><accent/><tenuto/></articulations>") +
                    xmlNote("F4", 1, "<notehead parentheses=\"yes\">normal</notehead>");
    ImportedScore s = readMusicXml(xmlOnePart(xmlMeasure(m)));
    // Only detached-legato changes a length here: D4 gets three quarters of its 960 ticks, 720.
    // Staccato leaves the note at its full length and is stored as an articulation instead.
    EXPECT_EQ(notesOf(s), (std::vector<N>{{0, 960, 60}, {960, 720, 62}, {1920, 960, 64}, {2880, 960, 65}}));
    EXPECT_EQ(s.notes[0].articulations, std::vector<Articulation>{Articulation::Staccato});
    EXPECT_EQ(s.notes[1].fingering, 3);
    // The tenuto beside the accent leaves no entry in the list.
    EXPECT_EQ(s.notes[2].articulations, std::vector<Articulation>{Articulation::Accent});
    // A notehead in parentheses marks a ghost note.
    EXPECT_TRUE(s.notes[3].ghost);
    EXPECT_FALSE(s.notes[2].ghost);
}

TEST(MusicXml, GraceNotesAndOrnaments) {
    // Four quarters, each with another ornament, so that each expands within its own 960 ticks.
    std::string m = kQuarterFourFour + xmlNote("D5", 0, "<grace slash=\"yes\"/>") + xmlNote("C5", 1) +
                    xmlNote("C5", 1, "", "<ornaments><trill-mark/></ornaments>") +
                    xmlNote("C5", 1, "", "<ornaments><wavy-line type=\"start\"/><inverted-mordent/></ornaments>") +
                    xmlNote("C5", 1, "", "<ornaments><tremolo type=\"single\">2</tremolo></ornaments>");
    ImportedScore s = readMusicXml(xmlOnePart(xmlMeasure(m)));
    // The grace note takes its 120 ticks from the start of the main note, which begins at 120 and
    // keeps 840. The pair still fills the quarter.
    std::vector<N> expected{{0, 120, 74}, {120, 840, 72}};
    // The trill fills the quarter with eight notes of 120 ticks and begins on the upper neighbour,
    // D5 (74).
    for (int k = 0; k < 8; ++k) expected.push_back({960.0 + 120 * k, 120, k % 2 == 0 ? 74 : 72});
    // The inverted mordent plays main, upper, main: 120 + 120 + 720 = 960. The wavy line written
    // beside it must not turn this note into a trill.
    expected.insert(expected.end(), {{1920, 120, 72}, {2040, 120, 74}, {2160, 720, 72}});
    // Two tremolo strokes make sixteenths, so the quarter becomes four notes of 240 ticks.
    for (int k = 0; k < 4; ++k) expected.push_back({2880.0 + 240 * k, 240, 72});
    EXPECT_EQ(notesOf(s), expected);
    ASSERT_TRUE(s.notes[0].origin);
    // The grace and its main note share one origin, which keeps the written form after the
    // expansion.
    EXPECT_EQ(s.notes[0].origin, s.notes[1].origin);
    EXPECT_EQ(s.notes[0].origin->graces, (Graces{{74}, true}));
    // Indexes into the expanded list: 0 and 1 are the grace and its note, 2 to 9 the trill, 10 to
    // 12 the mordent and 13 to 16 the tremolo.
    EXPECT_EQ(s.notes[2].origin->ornament->kind, OrnamentKind::Trill);
    EXPECT_TRUE(s.notes[2].origin->ornament->startUpper);
    EXPECT_TRUE(s.notes[10].origin->ornament->upper);
    EXPECT_EQ(s.notes[13].origin->ornament->strokes, 2);
}

TEST(MusicXml, GracesAtTheEndOfAVoiceAreKept) {
    // Two graces after the last note of the piece follow that note.
    std::string m = kQuarterFourFour + xmlNote("E5", 2) + xmlNote("E5", 2) + xmlNote("G5", 0, "<grace/>") +
                    xmlNote("A5", 0, "<grace/>");
    // With no later note to lean on, the graces take their time from the end of the last one: 1920
    // - 2 * 120 = 1680. They sound at 3600 and 3720, and the bar still ends at 3840.
    EXPECT_EQ(notesOf(readMusicXml(xmlOnePart(xmlMeasure(m)))),
              (std::vector<N>{{0, 1920, 76}, {1920, 1680, 76}, {3600, 120, 79}, {3720, 120, 81}}));
}

TEST(MusicXml, TempoTextMetronomeAndFermatas) {
    std::string opening = xmlDirection("<words>Allegro</words>").replace(0, 0, "");
    opening =
        "<direction><direction-type><words>Allegro</words></"
        "direction-type><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>120</per-minute></"
        "metronome></direction-type></direction>";
    // The same word with another metronome mark: tempo changes here, but the tempo text stays that
    // of the first direction.
    std::string later =
        "<direction><direction-type><words>Allegro</words></"
        "direction-type><direction-type><metronome><beat-unit>quarter</beat-unit>"
        "<beat-unit-dot/><per-minute>60</per-minute></metronome></direction-type></direction>";
    ImportedScore s = readMusicXml(xmlOnePart(xmlMeasure(kQuarterFourFour + opening + xmlNote("C4", 4)) +
                                              xmlMeasure(later + xmlNote("C4", 2, "", "<fermata/>") + xmlRest(2))));
    EXPECT_EQ(s.tempoText, "Allegro 120");
    // Tempo is stored in quarters per minute, so a dotted quarter at 60 is 60 * 1.5 = 90. The
    // fermata halves that to 45 for the two quarters of its note, from 3840 to 5760, and then 90
    // comes back.
    EXPECT_EQ(s.tempo, (std::vector<TempoPoint>{{0, 120}, {3840, 45}, {5760, 90}}));
    // Words that belong to a tempo direction do not become labels.
    EXPECT_FALSE(s.labels);

    // A sound's tempo wins over the metronome; words without a tempo are no tempo text.
    std::string sound =
        "<direction><direction-type><words>Lento</words></direction-type><direction-type><metronome><beat-unit>half</"
        "beat-unit>"
        "<per-minute>30</per-minute></metronome></direction-type><sound tempo=\"50\"/></direction>";
    ImportedScore t = readMusicXml(xmlOnePart(xmlMeasure(kQuarterFourFour + sound + xmlNote("C4", 4))));
    // The text shows the metronome's printed 30, although the tempo used is the sound's 50 and not
    // 30 half notes, which would be 60 quarters.
    EXPECT_EQ(t.tempoText, "Lento 30");
    EXPECT_EQ(t.tempo, (std::vector<TempoPoint>{{0, 50}}));
    // A sound with tempo 0 gives no tempo point.
    ImportedScore u = readMusicXml(xmlOnePart(xmlMeasure(kQuarterFourFour + xmlDirection("<words>dolce</words>") +
                                                         "<sound tempo=\"0\"/>" + xmlNote("C4", 4))));
    EXPECT_FALSE(u.tempoText);
    EXPECT_TRUE(u.tempo.empty());
}

TEST(MusicXml, DynamicsLabelsRegistrationsAndBellows) {
    // C4 fills the first two quarters, so what follows it up to D4 falls on tick 1920. The
    // exception is the B flat harmony, whose offset of 1 moves it one quarter later.
    std::string m =
        kQuarterFourFour + xmlDirection("<dynamics><p/></dynamics>") + xmlDirection("<wedge type=\"crescendo\"/>") +
        xmlNote("C4", 2) + xmlDirection("<wedge type=\"stop\"/>") + xmlDirection("<dynamics><f/></dynamics>") +
        xmlDirection("<words>Am</words>", "<staff>2</staff>") + xmlDirection("<words>G7</words><words>dolce</words>") +
        xmlDirection("<words>push</words>") + xmlDirection("<other-direction smufl=\"accdnPull\"/>") +
        "<harmony><root><root-step>B</root-step><root-alter>-1</root-alter></root><kind>minor-seventh</kind><offset>1</"
        "offset></harmony>" +
        "<harmony><kind text=\"N.C.\">none</kind></harmony>" +
        xmlDirection(
            "<accordion-registration><accordion-high/><accordion-middle>2</accordion-middle><accordion-low/></"
            "accordion-registration>") +
        xmlDirection("<accordion-registration><accordion-middle/></accordion-registration>", "<staff>2</staff>") +
        xmlNote("D4", 2, "", "<technical><other-technical>pull</other-technical></technical>");
    ImportedScore s = readMusicXml(xmlOnePart(xmlMeasure(m)));
    // The wedge becomes a "cresc" mark that carries its end tick, 1920, while plain dynamics have
    // no end.
    EXPECT_EQ(s.dynamics,
              (std::vector<DynamicMark>{{0, "p", std::nullopt}, {0, "cresc", 1920}, {1920, "f", std::nullopt}}));
    // The curve starts at the value for p and reaches the value for f at tick 1920, with a linear
    // rise in between because of the wedge.
    EXPECT_EQ(s.expression.front().value, 0.42);
    EXPECT_EQ(s.expression.back(), (ExpressionPoint{1920, 0.8, CurveShape::Linear}));
    ASSERT_TRUE(s.labels);
    // Staff 2 maps to the left hand, and a missing staff to the right. Only words that read as
    // chords become labels, so "dolce" is dropped. The list goes by tick: Bbm7 is written before
    // N.C. but comes after it.
    EXPECT_EQ(*s.labels,
              (std::vector<Label>{
                  {1920, Hand::L, "Am"}, {1920, Hand::R, "G7"}, {1920, Hand::R, "N.C."}, {2880, Hand::R, "Bbm7"}}));
    // Three notations give bellows marks: the word "push", the SMuFL name on other-direction and
    // the "pull" in the technical notation of D4.
    EXPECT_EQ(*s.bellows,
              (std::vector<BellowsMark>{
                  {1920, BellowsDirection::Push}, {1920, BellowsDirection::Pull}, {1920, BellowsDirection::Pull}}));
    // The fields after the hand are high, middle count and low. An empty accordion-middle counts
    // as one dot.
    EXPECT_EQ(*s.registrations,
              (std::vector<Registration>{{1920, Hand::R, true, 2, true}, {1920, Hand::L, false, 1, false}}));
}

// Each case puts one harmony at the start of a bar and checks the chord text made from it, or that
// there is no label. The root's alteration becomes # or b, and a missing kind reads as major. A
// kind's text attribute replaces the built suffix, which gives "Dmin" and not "Dm". Added degrees
// join the suffix, with an added 7 placed before sus4, and a bass note follows a slash. Kind none
// without usable text, or a kind without a root, gives no label.
TEST(MusicXml, HarmonyTexts) {
    struct Case {
        std::string inside;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"<root><root-step>B</root-step><root-alter>-1</root-alter></root><kind>minor-seventh</kind>", "Bbm7"},
        {"<root><root-step>F</root-step><root-alter>1</root-alter></root><kind>diminished</kind>", "F#dim"},
        {"<root><root-step>C</root-step></root><kind>major</kind>", "C"},
        {"<root><root-step>C</root-step></root>", "C"},
        {"<root><root-step>D</root-step></root><kind text=\"min\">minor</kind>", "Dmin"},
        {"<root><root-step>E</root-step></root><kind>suspended-fourth</kind>", "Esus4"},
        {"<root><root-step>B</root-step></root><kind>half-diminished</kind>", "Bm7b5"},
        {"<root><root-step>D</root-step></root><kind>dominant-ninth</kind>", "D9"},
        {"<root><root-step>G</root-step></root><kind>major</kind><bass><bass-step>B</bass-step></bass>", "G/B"},
        {"<root><root-step>E</root-step><root-alter>-1</root-alter></root><kind>dominant</kind>"
         "<degree><degree-value>9</degree-value><degree-alter>1</degree-alter><degree-type>add</degree-type></degree>",
         "Eb7#9"},
        {"<root><root-step>F</root-step></root><kind>major-sixth</kind>"
         "<degree><degree-value>9</degree-value><degree-alter>0</degree-alter><degree-type>add</degree-type></degree>",
         "F6/9"},
        {"<root><root-step>C</root-step></root><kind>suspended-fourth</kind>"
         "<degree><degree-value>7</degree-value><degree-alter>0</degree-alter><degree-type>add</degree-type></degree>",
         "C7sus4"},
        {"<root><root-step>A</root-step></root><kind text=\"mi7\">minor-seventh</kind><bass><bass-step>G</bass-step>"
         "</bass>",
         "Ami7/G"},
        {"<root><root-step>C</root-step></root><kind>none</kind>", std::nullopt},
        {"<kind text=\" \">none</kind>", std::nullopt},
        {"<kind>major</kind>", std::nullopt},
    };
    for (const Case& c : cases) {
        ImportedScore s = readMusicXml(
            xmlOnePart(xmlMeasure(kQuarterFourFour + "<harmony>" + c.inside + "</harmony>" + xmlNote("C4", 4))));
        // value_or turns absent labels into an empty list, so a failing case is reported with its
        // XML and does not read an empty optional.
        if (c.text)
            EXPECT_EQ(s.labels.value_or(std::vector<Label>{}), (std::vector<Label>{{0, Hand::R, *c.text}})) << c.inside;
        else
            EXPECT_FALSE(s.labels) << c.inside;
    }
}

TEST(MusicXml, RepeatsVoltasAndJumpsFromBarlinesAndSounds) {
    // Barlines default to the right edge. Starts of repeats and endings pass "left", since they
    // apply before the measure's notes.
    auto bar = [](const std::string& inside, const char* location = "right") {
        return std::string("<barline location=\"") + location + "\">" + inside + "</barline>";
    };
    // The first ending covers two measures, D and E, with its start and stop on different
    // barlines. The second pass must skip both.
    std::string measures =
        xmlMeasure(kQuarterFourFour + bar("<repeat direction=\"forward\"/>", "left") + xmlNote("C4", 4)) +
        xmlMeasure(bar("<ending number=\"1\" type=\"start\"/>", "left") + xmlNote("D4", 4)) +
        xmlMeasure(xmlNote("E4", 4) + bar("<ending number=\"1\" type=\"stop\"/><repeat direction=\"backward\"/>")) +
        xmlMeasure(bar("<ending number=\"2\" type=\"start\"/>", "left") + xmlNote("F4", 4) +
                   bar("<ending number=\"2\" type=\"discontinue\"/>"));
    ImportedScore s = readMusicXml(xmlOnePart(measures));
    std::vector<int> pitches;
    for (const ImportedNote& n : s.notes) pitches.push_back(n.pitch);
    // Repeats are played out in the imported notes: C D E, then C and F. F is therefore the fifth
    // bar heard and starts at 4 * 3840.
    EXPECT_EQ(pitches, (std::vector<int>{60, 62, 64, 60, 65}));
    EXPECT_EQ(s.notes.back().tick, 4 * 3840);

    // times="3", then D.C. al Fine from sounds.
    std::string jumps =
        xmlMeasure(kQuarterFourFour + xmlNote("C4", 4) + bar("<repeat direction=\"backward\" times=\"3\"/>")) +
        xmlMeasure(xmlNote("D4", 4) + "<sound fine=\"yes\"/>") +
        xmlMeasure(xmlNote("E4", 4) + xmlDirection("<words>D.C. al Fine</words>", "<sound dacapo=\"yes\"/>"));
    ImportedScore d = readMusicXml(xmlOnePart(jumps));
    pitches.clear();
    for (const ImportedNote& n : d.notes) pitches.push_back(n.pitch);
    // With no forward repeat the first bar repeats from the beginning, three times in all. D and E
    // follow, then the da capo plays C only once, without its repeats, and stops after D at the
    // Fine.
    EXPECT_EQ(pitches, (std::vector<int>{60, 60, 60, 62, 64, 60, 62}));
}

TEST(MusicXml, KeysTimesAndCredits) {
    std::string header =
        "<work><work-title> Polka </work-title></work><movement-title>ignored</movement-title>"
        "<identification><creator type=\"lyricist\">Someone</creator><creator type=\"composer\">Ivan</creator>"
        "<rights>© 2024</rights></identification>"
        "<credit><credit-type>title</credit-type><credit-words>Polka</credit-words></credit>"
        "<credit><credit-type>subtitle</credit-type><credit-words>for "
        "accordion</credit-words><credit-words>x</credit-words></credit>";
    std::string m1 =
        xmlAttributes(1, 3, 4, "") + "<attributes><key><fifths>2</fifths></key></attributes>" + xmlNote("D4", 3);
    std::string m2 = xmlNote("D4", 3);
    std::string m3 =
        "<attributes><key><fifths>-1</fifths></key><time><beats>2</beats><beat-type>4</beat-type></time></attributes>" +
        xmlNote("F4", 2);
    ImportedScore s = readMusicXml(xmlOnePart(xmlMeasure(m1) + xmlMeasure(m2) + xmlMeasure(m3), header));
    // The work title is trimmed and wins over the movement title.
    EXPECT_EQ(s.title, "Polka");
    // Only the first credit-words of the subtitle credit is used; the "x" after it is dropped.
    EXPECT_EQ(s.subtitle, "for accordion");
    // The creator's type decides, so the lyricist listed first is passed over.
    EXPECT_EQ(s.composer, "Ivan");
    EXPECT_EQ(s.copyright, "© 2024");
    // Two bars of 3/4 take 2 * 2880 = 5760 ticks, where both the new time and the new key begin.
    EXPECT_EQ(s.timeSignatures, (std::vector<TimeSignature>{{0, 3, 4}, {5760, 2, 4}}));
    EXPECT_EQ(s.keySignatures, (std::vector<KeySignature>{{0, 2}, {5760, -1}}));

    ImportedScore m = readMusicXml(
        xmlOnePart(xmlMeasure(xmlNote("C4", 4)), "<work><work-title/></work><movement-title>Waltz</movement-title>"));
    // An empty work title falls back to the movement title.
    EXPECT_EQ(m.title, "Waltz");
    EXPECT_FALSE(m.composer);
    EXPECT_FALSE(m.subtitle);
    // A score without attributes still gets a 4/4 signature and a key of 0 at tick 0, so both
    // lists have an entry for it.
    EXPECT_EQ(m.timeSignatures, (std::vector<TimeSignature>{{0, 4, 4}}));
    EXPECT_EQ(m.keySignatures, (std::vector<KeySignature>{{0, 0}}));
    // Bellows and registrations are set but empty when the score has none, unlike the labels,
    // which stay unset.
    EXPECT_EQ(m.bellows, std::vector<BellowsMark>{});
    EXPECT_EQ(m.registrations, std::vector<Registration>{});
}

TEST(MusicXml, SourcesPerStaffWithNotes) {
    std::string list =
        "<score-part id=\"P1\"><part-name>Piano</part-name></score-part><score-part "
        "id=\"P2\"><part-name>Flute</part-name></score-part>"
        "<score-part id=\"P3\"><part-name>Silent</part-name></score-part>";
    // Three staves are declared but only two have notes.
    std::string piano = xmlMeasure(xmlAttributes(1, 4, 4, "<staves>3</staves>") + xmlNote("C5", 4, "<staff>1</staff>") +
                                   "<backup><duration>4</duration></backup>" + xmlNote("C3", 4, "<staff>2</staff>"));
    std::string flute = xmlMeasure(xmlAttributes(1) + xmlNote("G5", 4, "<notehead parentheses=\"yes\"/>"));
    std::string silent = xmlMeasure(xmlAttributes(1) + xmlRest(4));
    ImportedScore s =
        readMusicXml(xmlScore(xmlPart("P1", piano) + xmlPart("P2", flute) + xmlPart("P3", silent), "", list));
    // A source is made per staff that has notes: two for the piano and one for the flute. The
    // piano's third staff and the part with only a rest get none.
    ASSERT_EQ(s.sources.size(), 3u);
    EXPECT_EQ(s.sources[0], (Source{"part:P1|staff:1", "Piano", std::nullopt, "P1", 1}));
    EXPECT_EQ(s.sources[1], (Source{"part:P1|staff:2", "Piano", std::nullopt, "P1", 2}));
    // The flute's note names no staff and is counted on staff 1.
    EXPECT_EQ(s.sources[2], (Source{"part:P2|staff:1", "Flute", std::nullopt, "P2", 1}));
    // Both piano notes start at 0 and the lower C3 comes first, though staff 1 was written before
    // it. The key equals the source's id, which is how a note is matched to its source.
    EXPECT_EQ(sourceKey(s.notes[0].source), "part:P1|staff:2");
}

// An error is compared as its type, a colon and the message. The cases run from XML that does not
// parse, over a wrong root element, to a valid root with no parts in it.
TEST(MusicXml, FailuresAreTyped) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"<score-partwise><part id=\"P1\"><measure></part></score-partwise>", "not-musicxml: not a valid XML file"},
        {"", "not-musicxml: not a valid XML file"},
        {"<score-timewise version=\"4.0\"><measure number=\"1\"/></score-timewise>",
         "timewise: timewise MusicXML is not supported"},
        {"<museScore version=\"3.01\"/>", "not-musicxml: not a MusicXML score"},
        {"<score-partwise><part-list/></score-partwise>", "not-musicxml: score has no parts"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure([&] { readMusicXml(c.text); }), c.error) << c.text;
    // The extension in capitals still reaches the reader.
    EXPECT_EQ(importFile("SCORE.XML", toBytes(xmlOnePart(xmlMeasure(xmlNote("C4", 4))))).notes.size(), 1u);
    // Both file names must lead to the same reader, and one note is enough to show that the score
    // was read.
    EXPECT_EQ(importFile("a.musicxml", toBytes(xmlOnePart(xmlMeasure(xmlNote("C4", 4))))).notes.size(), 1u);
}

TEST(MusicXml, HostileScoresAreBounded) {
    // A measure of 40 notes repeated thousands of times.
    std::string many = kQuarterFourFour;
    for (int i = 0; i < 40; ++i) many += xmlNote("C4", 1);
    std::string repeat = "<barline location=\"right\"><repeat direction=\"backward\" times=\"9000\"/></barline>";
    // 40 notes played 9000 times would be 360,000. Only the first ten characters, the error type
    // with its colon, are compared, so the message may change freely.
    EXPECT_EQ(failure([&] { readMusicXml(xmlOnePart(xmlMeasure(many + repeat))); }).substr(0, 10), "too-large:");
    // Directions only: no notes to count, but the repeats are still bounded.
    std::string words;
    for (int i = 0; i < 500; ++i) words += xmlDirection("<words>x</words>");
    // 500 directions times 9000 passes are 4,500,000 steps without a single note, so a limit on
    // notes alone would not stop this score.
    EXPECT_EQ(failure([&] { readMusicXml(xmlOnePart(xmlMeasure(words + repeat))); }).substr(0, 10), "too-large:");
    // Absurd numbers degrade quietly.
    std::string absurd =
        "<attributes><divisions>1e-300</divisions><key><fifths>1e300</fifths></key><staves>1e9</staves>"
        "<transpose><chromatic>1e300</chromatic></transpose></attributes>" +
        xmlNote("C4", 1, "<staff>1e9</staff><voice>-3</voice>") + "<backup><duration>1e300</duration></backup>" +
        "<direction><direction-type><words>x</words></direction-type><offset>-1e300</offset><sound "
        "tempo=\"1e999\"/></direction>";
    ImportedScore s = readMusicXml(xmlOnePart(xmlMeasure(absurd)));
    // The note must survive the tiny divisions and the huge transposition. Its pitch and length
    // are left open; only a tick that is not negative is required.
    ASSERT_EQ(s.notes.size(), 1u);
    EXPECT_GE(s.notes[0].tick, 0);
    // A staff of 1e9 and a voice of -3 are out of range and both fall back to 1.
    EXPECT_EQ(s.notes[0].source.staff, 1);
    EXPECT_EQ(s.notes[0].source.voice, 1);
    // The tempo 1e999 is too large for a double, so no tempo point is made from it.
    EXPECT_TRUE(s.tempo.empty());
}

TEST(Mxl, ChoosesTheScoreEntry) {
    std::string score = xmlOnePart(xmlMeasure(xmlNote("C4", 4)));
    std::string other = xmlOnePart(xmlMeasure(xmlNote("G4", 4)));
    // The blanks around the equals sign are legal XML, so the path has to be found with them in
    // place.
    auto container = [](const std::string& path) {
        return "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path = \"" + path +
               "\" media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>";
    };
    auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // other.xml stands before the score in the archive, so taking the first score file would give
    // 67. Pitch 60 shows that the container's path was followed.
    std::vector<std::uint8_t> named = rawZip({{"mimetype", bytes("application/vnd.recordare.musicxml")},
                                              {"META-INF/container.xml", bytes(container("music/score.musicxml"))},
                                              {"other.xml", bytes(other)},
                                              {"music/score.musicxml", bytes(score)}});
    EXPECT_EQ(readMxl(named).notes[0].pitch, 60);
    // Without a container, the first score file that is not in META-INF.
    std::vector<std::uint8_t> plain = rawZip({{"META-INF/x.xml", bytes(other)},
                                              {"a.txt", bytes("x")},
                                              {"Song.MusicXML", bytes(score)},
                                              {"b.xml", bytes(other)}});
    // The entry in META-INF and the text file are skipped, and "Song.MusicXML" is taken before
    // "b.xml", whatever the case of its extension. The upper-case "MXL" in the file name must lead
    // to the archive reader too.
    EXPECT_EQ(importFile("song.MXL", plain).notes[0].pitch, 60);

    struct Case {
        std::vector<std::uint8_t> archive;
        std::string error;
    };
    // A container that names a missing entry is an error even when another score file is present:
    // there is no fallback. The last archive unpacks well, so its unclosed XML is reported with
    // the XML reader's own error type and not as bad-mxl.
    const Case cases[] = {
        {rawZip({{"META-INF/container.xml", bytes(container("missing.musicxml"))}, {"score.musicxml", bytes(score)}}),
         "bad-mxl: score file is missing in the archive"},
        {rawZip({{"readme.txt", bytes("x")}}), "bad-mxl: score file is missing in the archive"},
        {bytes("not a zip"), "bad-mxl: not a compressed MusicXML file"},
        {rawZip({{"score.xml", bytes(score), 8, 0x1234u}}), "bad-mxl: not a compressed MusicXML file"},
        {rawZip({{"score.xml", bytes("<score-partwise>")}}), "not-musicxml: not a valid XML file"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure([&] { readMxl(c.archive); }), c.error);
}

}  // namespace
}  // namespace plivora
