#include <gtest/gtest.h>

#include <algorithm>

#include <pugixml.hpp>

#include "import/musicxml/musicxml_reader.h"
#include "notation/musicxml_export.h"
#include "notation_fixture.h"

namespace plivora {
namespace {

using namespace testing;

struct Xml {
    explicit Xml(const std::string& text) : text(text) {
        EXPECT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_doctype)) << text;
    }
    // The text of every node the XPath selects, or the element's name for an empty element.
    std::vector<std::string> all(const char* xpath) const {
        std::vector<std::string> out;
        for (const pugi::xpath_node& n : doc.select_nodes(xpath)) {
            if (n.attribute()) {
                out.push_back(n.attribute().value());
            } else {
                std::string t = n.node().text().get();
                out.push_back(t.empty() && n.node().type() == pugi::node_element ? n.node().name() : t);
            }
        }
        return out;
    }
    std::size_t count(const char* xpath) const { return doc.select_nodes(xpath).size(); }
    std::string text;
    pugi::xml_document doc;
};

using Strings = std::vector<std::string>;

TEST(MusicXmlExport, AnEmptyScoreLaidOutExactly) {
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
        "<score-partwise version=\"4.0\"><identification><encoding><software>Plivora</software></encoding>"
        "</identification><part-list><score-part id=\"P1\"><part-name>Accordion</part-name></score-part>"
        "</part-list><part id=\"P1\"><measure number=\"1\"><attributes><divisions>960</divisions><key><fifths>0"
        "</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\">"
        "<sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
        "<direction><direction-type><words/></direction-type><staff>1</staff><sound tempo=\"120\"/></direction>"
        "<note><rest measure=\"yes\"/><duration>3840</duration><voice>1</voice><staff>1</staff></note><backup>"
        "<duration>3840</duration></backup><note><rest measure=\"yes\"/><duration>3840</duration><voice>5</voice>"
        "<staff>2</staff></note></measure></part></score-partwise>\n";
    EXPECT_EQ(toMusicXml(notate({}, {}, {}), {}), expected);
}

TEST(MusicXmlExport, HeaderTextsAreEscaped) {
    ScoreHeader header;
    header.title = "Polka <for> Ann & Bob";
    header.subtitle = "from \"Suite\"";
    header.composer = "Anon\x01ymous";  // a control character XML cannot hold
    header.copyright = "© 2024";
    header.tempo = {"Allegro", 132};
    Xml xml(toMusicXml(notate({}), header));
    EXPECT_NE(xml.text.find("<work-title>Polka &lt;for&gt; Ann &amp; Bob</work-title>"), std::string::npos);
    EXPECT_EQ(xml.all("//creator[@type='composer']"), Strings{"Anonymous"});
    EXPECT_EQ(xml.all("//rights"), Strings{"© 2024"});
    EXPECT_EQ(xml.all("//credit[@page='1']/credit-words"), Strings{"from \"Suite\""});
    EXPECT_EQ(xml.all("//direction[@placement='above']/direction-type/words[@font-weight='bold']"), Strings{"Allegro"});
    EXPECT_EQ(xml.all("//metronome/per-minute"), Strings{"132"});
    EXPECT_EQ(xml.all("//sound/@tempo"), Strings{"120"});
}

TEST(MusicXmlExport, TempoByTheTempoMap) {
    NotationTiming timing;
    timing.tempo = {{480, 50}, {0, 100}};  // sorted
    Notation n = buildNotation({}, timing, {});
    // The tempo at the start, then each change where it happens.
    EXPECT_EQ(Xml(toMusicXml(n, {})).all("//sound/@tempo"), (Strings{"100", "50"}));
    timing.tempo = {{480, 50}};  // the first tempo holds from the start
    EXPECT_EQ(Xml(toMusicXml(buildNotation({}, timing, {}), {})).all("//sound/@tempo"), (Strings{"50", "50"}));
}

TEST(MusicXmlExport, ChordsBeamsSlursAndArticulations) {
    std::vector<NotationInput> events{event(1, Hand::R, 0, 480, {67, 60, 64}), event(2, Hand::R, 480, 240, {72}),
                                      event(3, Hand::R, 720, 240, {74})};
    events[0].articulations = {Articulation::Accent, Articulation::Staccato};
    NotationExtras extras;
    extras.slurs = {{1, 3}};
    Xml xml(toMusicXml(notate(events, {{0, 4, 4}}, {{0, 0}}, extras), {}));
    EXPECT_EQ(xml.all("//note[staff=1][pitch]/pitch/step"), (Strings{"C", "E", "G", "C", "D"}));
    EXPECT_EQ(xml.count("//note[staff=1][chord]"), 2u);
    // Only the first head of the chord carries the beams, slurs and articulations.
    EXPECT_EQ(xml.all("(//note[staff=1][pitch])[1]/beam"), Strings{"begin"});
    EXPECT_EQ(xml.count("(//note[staff=1][pitch])[position() > 1 and position() < 4]/beam"), 0u);
    EXPECT_EQ(xml.all("(//note[staff=1][pitch])[1]/notations/slur/@type"), Strings{"start"});
    EXPECT_EQ(xml.all("(//note[staff=1][pitch])[1]/notations/articulations/*"), (Strings{"accent", "staccato"}));
    EXPECT_EQ(xml.count("(//note[staff=1][pitch])[2]/notations"), 0u);
    // An eighth and two sixteenths: the second level begins on the first sixteenth.
    EXPECT_EQ(xml.all("(//note[staff=1][pitch])[4]/beam"), (Strings{"continue", "begin"}));
    EXPECT_EQ(xml.all("(//note[staff=1][pitch])[5]/beam"), (Strings{"end", "end"}));
    EXPECT_EQ(xml.all("(//note[staff=1][pitch])[5]/notations/slur/@type"), Strings{"stop"});
}

TEST(MusicXmlExport, BeamHooks) {
    // An eighth and two sixteenths under one beam.
    Xml xml(toMusicXml(notate(rightHand({{0, 480, 72}, {480, 240, 74}, {720, 240, 76}})), {}));
    EXPECT_EQ(xml.all("(//note[pitch])[1]/beam"), Strings{"begin"});
    EXPECT_EQ(xml.all("(//note[pitch])[2]/beam"), (Strings{"continue", "begin"}));
    Xml hook(toMusicXml(notate(rightHand({{0, 480, 72}, {480, 240, 74}, {720, 720, 76}}), {{0, 2, 4}}), {}));
    // Eighth, sixteenth, dotted eighth: the sixteenth has a hook toward the next stem.
    EXPECT_EQ(hook.all("(//note[pitch])[2]/beam"), (Strings{"continue", "forward hook"}));
    EXPECT_EQ(hook.all("(//note[pitch])[3]/beam"), (Strings{"end"}));
}

TEST(MusicXmlExport, TiesAcrossTheBarline) {
    Xml xml(toMusicXml(notate(rightHand({{2880, 1920, 61}})), {}));
    EXPECT_EQ(xml.all("//measure[@number=1]//note[pitch]/tie/@type"), Strings{"start"});
    EXPECT_EQ(xml.all("//measure[@number=1]//note[pitch]/notations/tied/@type"), Strings{"start"});
    EXPECT_EQ(xml.all("//measure[@number=1]//note[pitch]/accidental"), Strings{"sharp"});
    EXPECT_EQ(xml.all("//measure[@number=2]//note[pitch]/tie/@type"), Strings{"stop"});
    EXPECT_EQ(xml.all("//measure[@number=2]//note[pitch]/notations/tied/@type"), Strings{"stop"});
    EXPECT_EQ(xml.count("//measure[@number=2]//note[pitch]/accidental"), 0u);
}

TEST(MusicXmlExport, AChosenSpelling) {
    std::vector<NotationInput> events = rightHand({{0, 3840, 66}});
    events[0].alter = -1;
    Xml xml(toMusicXml(notate(events), {}));
    EXPECT_EQ(xml.all("//note[pitch]/pitch/*"), (Strings{"G", "-1", "4"}));
    EXPECT_EQ(xml.all("//note[pitch]/accidental"), Strings{"flat"});
    EXPECT_EQ(xml.all("//note[pitch]/type"), Strings{"whole"});
    EXPECT_EQ(xml.count("//note[pitch]/stem"), 0u);  // no stem on a whole note
}

TEST(MusicXmlExport, DirectionsAtTheirPlace) {
    NotationExtras extras;
    extras.dynamics = {{2880, "mf", std::nullopt}, {2880, "rinforzando", std::nullopt}};
    extras.bellows = {{0, BellowsDirection::Pull}};
    extras.labels = {{960, Hand::L, "C7"}};
    Xml xml(toMusicXml(notate(rightHand({{1920, 1920, 72}}), {{0, 4, 4}}, {{0, 0}}, extras), {}));
    // The dynamic in the middle of the half note goes before it, offset from its start.
    EXPECT_EQ(xml.all("//direction[direction-type/dynamics/mf]/offset"), Strings{"960"});
    EXPECT_EQ(xml.all("//direction[direction-type/dynamics/mf]/following-sibling::note[1]/pitch/step"), Strings{"C"});
    EXPECT_EQ(xml.all("//dynamics/other-dynamics"), Strings{"rinforzando"});
    EXPECT_EQ(xml.all("//other-direction/@smufl"), Strings{"accdnPull"});
    EXPECT_EQ(xml.all("//other-direction"), Strings{"pull"});
    EXPECT_EQ(xml.all("//harmony[root/root-step='C']/staff"), Strings{"2"});
    EXPECT_EQ(xml.all("//harmony[root/root-step='C']/@placement"), Strings{"above"});
    EXPECT_EQ(xml.all("//harmony[root/root-step='C']/offset"), Strings{"960"});
}

TEST(MusicXmlExport, ChordLabelsAndTempoChangesComeBackThroughTheImport) {
    NotationExtras extras;
    const std::vector<std::string> texts = {"Bm7b5", "G/B", "Fmi7b5", "Eb7#9", "F6/9", "D9", "C7sus4", "m", "dolce"};
    for (std::size_t i = 0; i < texts.size(); ++i)
        extras.labels.push_back({static_cast<Tick>(i) * kQ, i % 2 ? Hand::L : Hand::R, texts[i]});
    NotationTiming timing;
    timing.timeSignatures = {{0, 4, 4}};
    timing.keySignatures = {{0, 0}};
    timing.tempo = {{0, 100}, {1920, 80}, {3840, 62.5}, {5760, 90}};
    std::vector<NotationInput> events = rightHand({{0, 3 * kQ, 60}, {3 * kQ, kQ, 62}, {4 * kQ, 4 * kQ, 64}});
    events.push_back(event(9, Hand::L, 0, 8 * kQ, {48}));
    Notation n = buildNotation(events, timing, extras);
    Xml xml(toMusicXml(n, {}));
    EXPECT_EQ(xml.all("//harmony/kind"), (Strings{"half-diminished", "major", "half-diminished", "dominant",
                                                  "major-sixth", "dominant-ninth", "suspended-fourth"}));
    EXPECT_EQ(xml.all("//harmony[root/root-step='G']/bass/bass-step"), Strings{"B"});
    EXPECT_EQ(xml.all("//harmony[root/root-step='E']/degree/degree-alter"), Strings{"1"});
    ImportedScore back = readMusicXml(xml.text);
    ASSERT_TRUE(back.labels.has_value());
    std::vector<std::string> read;
    for (const Label& label : *back.labels) read.push_back(label.text);
    // "dolce" is no chord and stays behind, as it was never a chord label.
    EXPECT_EQ(read, (std::vector<std::string>{"Bm7b5", "G/B", "Fmi7b5", "Eb7#9", "F6/9", "D9", "C7sus4", "m"}));
    for (std::size_t i = 0; i + 1 < back.labels->size(); ++i) {
        EXPECT_EQ((*back.labels)[i].tick, static_cast<Tick>(i) * kQ);
        EXPECT_EQ((*back.labels)[i].hand, i % 2 ? Hand::L : Hand::R);
    }
    EXPECT_EQ(xml.all("//direction/direction-type/metronome/per-minute"), (Strings{"80", "63", "90"}));
    std::vector<TempoPoint> expected = {{0, 100}, {1920, 80}, {3840, 62.5}, {5760, 90}};
    EXPECT_EQ(back.tempo, expected);
}

TEST(MusicXmlExport, Registrations) {
    NotationExtras extras;
    extras.registers = {{Hand::R, 0, false, 2, true}, {Hand::L, 0, true, 4, false}, {Hand::L, 960, false, 0, false}};
    Xml xml(toMusicXml(notate({}, {{0, 4, 4}}, {{0, 0}}, extras), {}));
    EXPECT_EQ(xml.all("//direction[@placement='above']/direction-type/accordion-registration/*"),
              (Strings{"accordion-high", "2"}));
    EXPECT_EQ(xml.all("(//direction[@placement='below'])[1]/direction-type/accordion-registration/*"),
              (Strings{"3", "accordion-low"}));
    EXPECT_EQ(xml.all("//direction[@placement='below']/staff"), (Strings{"2", "2"}));
}

TEST(MusicXmlExport, EveryDirectionIsWrittenOnce) {
    // The right hand plays in the first bar only; the left hand in the first two.
    NotationExtras extras;
    extras.dynamics = {{0, "cresc", 11520}, {5000, "p", std::nullopt}};  // the hairpin ends with the score
    extras.labels = {{4000, Hand::L, "M"}, {8000, Hand::L, "m"}, {20000, Hand::L, "7"}};
    extras.bellows = {{3839, BellowsDirection::Push}};
    std::vector<NotationInput> events{event(1, Hand::R, 0, 960, {72}), event(2, Hand::L, 0, 11520, {48})};
    Notation n = notate(events, {{0, 4, 4}}, {{0, 0}}, extras);
    ASSERT_EQ(n.bars.size(), 3u);
    Xml xml(toMusicXml(n, {}));
    EXPECT_EQ(xml.count("//direction"), 8u);  // with the tempo
    EXPECT_EQ(xml.all("//measure[@number=2]/direction/direction-type/words"), Strings{"M"});
    EXPECT_EQ(xml.all("//measure[@number=2]/direction[direction-type/words='M']/offset"), Strings{"160"});
    EXPECT_EQ(xml.all("//measure[@number=3]/direction/direction-type/words"), (Strings{"m", "7"}));
    // Past the last bar: at the end of the last measure's right hand (its
    // rests fill the score), offset from where it ends.
    EXPECT_EQ(xml.all("//measure[@number=3]/direction[direction-type/words='7']/offset"), Strings{"8480"});
    EXPECT_EQ(xml.all("//measure[@number=3]/direction/direction-type/wedge/@type"), Strings{"stop"});
    EXPECT_EQ(xml.count("//measure[@number=3]/direction[direction-type/wedge]/offset"), 0u);
    EXPECT_EQ(xml.all("//measure[@number=1]/direction[direction-type/other-direction]/offset"), Strings{"1919"});
}

TEST(MusicXmlExport, GraceNotesHintsAndRests) {
    std::vector<NotationInput> events = rightHand({{900, 60, 74}, {960, 960, 72}, {3000, 40, 79}});
    NotationExtras extras;
    extras.hints = {{Hand::R, 1200, 76, std::nullopt}, {Hand::R, 2000, 77, std::nullopt}};
    Xml xml(toMusicXml(notate(events, {{0, 4, 4}}, {{0, 0}}, extras), {}));
    // The grace note goes before its main note, slashed, as an eighth, without a duration.
    // One with no note to lead into is written as a thirty-second.
    EXPECT_EQ(xml.all("//note[grace]/pitch/step"), (Strings{"D"}));
    EXPECT_EQ(xml.all("//note[grace]/grace/@slash"), (Strings{"yes"}));
    EXPECT_EQ(xml.all("//note[pitch/step='G']/type"), (Strings{"32nd"}));
    EXPECT_EQ(xml.count("//note[grace]/duration"), 0u);
    EXPECT_EQ(xml.all("//note[grace][1]/following-sibling::note[1]/pitch/step"), Strings{"C"});
    // The hint within the quarter is bracketed and silent; the one on the rest is left out.
    EXPECT_EQ(xml.all("//note[notehead/@parentheses='yes']/pitch/step"), Strings{"E"});
    EXPECT_EQ(xml.all("//note[notehead/@parentheses='yes']/@dynamics"), Strings{"0"});
    EXPECT_EQ(xml.count("//note[notehead/@parentheses='yes']/chord"), 1u);
    // Rests have their type, but a rest over the whole bar.
    EXPECT_EQ(xml.all("//measure[@number=1]/note[rest and staff=1]/type"),
              (Strings{"quarter", "quarter", "32nd", "16th", "eighth"}));
    EXPECT_EQ(xml.count("//note[rest/@measure='yes' and staff=2]/type"), 0u);
}

TEST(MusicXmlExport, AHintTakesTheDotsOfItsNote) {
    NotationExtras extras;
    extras.hints = {{Hand::R, 0, 76, std::nullopt}};
    Xml xml(toMusicXml(notate(rightHand({{0, 1440, 72}, {1440, 480, 74}}), {{0, 4, 4}}, {{0, 0}}, extras), {}));
    EXPECT_EQ(xml.all("//note[notehead/@parentheses='yes']/type"), Strings{"quarter"});
    EXPECT_EQ(xml.count("//note[notehead/@parentheses='yes']/dot"), 1u);
}

TEST(MusicXmlExport, FingersHintsAndSlursGoWithTheNotesOfEveryVoice) {
    // Two bars of a held bass (a voice of its own) under eighths that stop
    // halfway through each bar. The slur joins the two held notes; the hint
    // stands where only the held note sounds.
    std::vector<Played> played = {{0, 4 * kQ, 48}, {4 * kQ, 4 * kQ, 50}};
    for (Tick bar : {Tick{0}, 4 * kQ})
        for (Tick t = 0; t < 2 * kQ; t += kQ / 2) played.push_back({bar + t, kQ / 2, t % kQ == 0 ? 64 : 67});
    std::vector<NotationInput> events = rightHand(played);
    events[0].finger = 5;
    NotationExtras extras;
    extras.slurs = {{1, 2}};
    extras.hints = {{Hand::R, 3 * kQ, 52, std::nullopt}};
    Notation n = notate(events, {{0, 4, 4}}, {{0, 0}}, extras);
    ASSERT_EQ(n.moreVoices[0].size(), 1u);
    ASSERT_EQ(n.slurs.size(), 1u);
    EXPECT_EQ(std::pair(n.slurs[0].fromVoice, n.slurs[0].toVoice), std::pair(1, 1));
    ASSERT_EQ(n.hints.size(), 1u);
    EXPECT_EQ(n.hints[0].voice, 1);

    MusicXmlOptions options;
    options.fingers = true;
    Xml xml(toMusicXml(n, {}, options));
    EXPECT_EQ(xml.all("//note[voice=2]/notations/slur/@type"), (Strings{"start", "stop"}));
    EXPECT_EQ(xml.count("//note[voice=1]/notations/slur"), 0u);
    EXPECT_EQ(xml.all("//note[voice=2]/notations/technical/fingering"), Strings{"5"});
    // The hint is a silent head of the held note's chord, in its voice.
    EXPECT_EQ(xml.all("//note[notehead/@parentheses='yes']/voice"), Strings{"2"});
    EXPECT_EQ(xml.all("//note[notehead/@parentheses='yes']/preceding-sibling::note[1]/pitch/step"), Strings{"C"});
}

TEST(MusicXmlExport, AGraceGoesBeforeTheNoteItLeadsIntoInThatNotesVoice) {
    // A held note tied into bar 2, where a note of a second voice comes in
    // after its written grace: the grace stands before that note, in its
    // voice, not before the held note's tied continuation. A second grace in
    // the middle of bar 2 leads into the first voice's note there.
    std::vector<NotationInput> events = rightHand({{0, 8 * kQ, 66}, {4 * kQ, 60, 71}, {4 * kQ, 4 * kQ, 78}});
    events[1].graceBefore = 4 * kQ;
    events[1].graceOf = 3;
    Notation n = notate(events);
    ASSERT_EQ(n.graces[0].size(), 1u);
    ASSERT_EQ(n.moreVoices[0].size(), 1u);
    const NoteSegment* main = nullptr;
    for (const std::vector<NoteSegment>* voice : n.voicesOf(Hand::R))
        for (const NoteSegment& s : *voice)
            if (s.tick == 4 * kQ && !s.rest && s.heads.front().pitch == 78) main = &s;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(n.graces[0][0].voice, main->voice);

    Xml xml(toMusicXml(n, {}));
    EXPECT_EQ(xml.all("//note[grace]/following-sibling::note[1]/pitch/octave"), Strings{"5"});
    EXPECT_EQ(xml.all("//note[grace]/voice"), xml.all("//note[grace]/following-sibling::note[1]/voice"));
    EXPECT_EQ(xml.count("//note[grace]/following-sibling::note[1]/tie"), 0u);
    // Our own import plays the grace and the note it leads into again.
    ImportedScore back = readMusicXml(xml.text);
    std::vector<std::pair<Tick, int>> struck;
    for (const ImportedNote& note : back.notes) struck.emplace_back(note.tick, note.pitch);
    EXPECT_NE(std::find(struck.begin(), struck.end(), std::pair<Tick, int>(4 * kQ, 71)), struck.end());
}

TEST(MusicXmlExport, ARolledChordIsWrittenWithAnArpeggioSign) {
    struct Case {
        const char* what;
        std::vector<Played> notes;
        bool arpeggio;
    };
    const std::vector<Case> cases = {
        {"struck upwards a sixty-fourth apart",
         {{0, 2 * kQ, 60}, {60, 2 * kQ - 60, 64}, {120, 2 * kQ - 120, 67}, {180, 2 * kQ - 180, 72}},
         true},
        {"struck a little unevenly", {{0, 2 * kQ, 60}, {40, 2 * kQ, 64}, {80, 2 * kQ, 67}}, false},
        {"struck downwards", {{0, 2 * kQ, 72}, {60, 2 * kQ, 67}, {120, 2 * kQ, 64}, {180, 2 * kQ, 60}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Notation n = notate(rightHand(c.notes));
        ASSERT_FALSE(n.segmentsOf(Hand::R).empty());
        const NoteSegment& chord = n.segmentsOf(Hand::R).front();
        EXPECT_EQ(chord.heads.size(), c.notes.size());
        EXPECT_EQ(chord.arpeggio, c.arpeggio);
        Xml xml(toMusicXml(n, {}));
        EXPECT_EQ(xml.count("//note/notations/arpeggiate"), c.arpeggio ? c.notes.size() : 0u);
        if (!c.arpeggio) continue;
        // Read back, the chord is rolled again from the lowest note up.
        ImportedScore back = readMusicXml(xml.text);
        std::vector<Tick> ticks;
        for (const ImportedNote& note : back.notes) ticks.push_back(note.tick);
        ASSERT_EQ(ticks.size(), c.notes.size());
        for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.notes[i].tick, kQ / 8) << i;
    }
}

TEST(MusicXmlExport, AttributesOnlyWhereKeyOrTimeChange) {
    std::vector<NotationInput> events =
        rightHand({{0, 3840, 60}, {3840, 2880, 62}, {6720, 2880, 64}, {9600, 2880, 65}});
    Xml xml(toMusicXml(notate(events, {{0, 4, 4}, {3840, 3, 4}}, {{0, 0}, {6720, -2}}), {}));
    EXPECT_EQ(xml.count("//attributes"), 3u);
    EXPECT_EQ(xml.all("//measure[@number=2]/attributes/time/*"), (Strings{"3", "4"}));
    EXPECT_EQ(xml.count("//measure[@number=2]/attributes/key"), 0u);
    EXPECT_EQ(xml.all("//measure[@number=3]/attributes/key/fifths"), Strings{"-2"});
    EXPECT_EQ(xml.count("//measure[@number=3]/attributes/time"), 0u);
    EXPECT_EQ(xml.count("//measure[@number=4]/attributes"), 0u);
}

}  // namespace
}  // namespace plivora
