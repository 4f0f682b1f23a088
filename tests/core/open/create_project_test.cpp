#include <gtest/gtest.h>

#include "base/error.h"
#include "import/imported_score.h"
#include "open/create_project.h"

namespace plivora {
namespace {

ImportedNote note(double tick, double dur, int pitch, SourceRef source = {0, 0, {}, {}, {}}) {
    ImportedNote n;
    n.tick = tick;
    n.dur = dur;
    n.pitch = pitch;
    n.source = source;
    return n;
}

TEST(CreateProject, FillsDefaultsAndNumbersNotes) {
    ImportedScore score;
    score.notes = {note(0, 0, 59), note(10.4, 479.6, 60), note(10.5, 480, 62)};
    score.notes[0].ghost = true;
    score.notes[1].ghost = true;
    score.notes[2].articulations = {Articulation::Staccato};
    score.notes[2].fingering = 3;
    score.sources = {{"track:0", "Piano", 0, {}, {}}};
    auto instrument = builtInInstrument(kButtonAccordionB);
    Project p = createProject(score, instrument, "Song");

    EXPECT_EQ(p.format, "accproj");
    EXPECT_EQ(p.formatVersion, 1);
    EXPECT_EQ(p.meta.title, LocalizedName::both("Song"));
    EXPECT_EQ(p.instrument, instrument);
    EXPECT_EQ(p.tempo.get(), (std::vector<TempoPoint>{{0, 120}}));
    EXPECT_EQ(p.timeSignatures.get(), (std::vector<TimeSignature>{{0, 4, 4}}));
    EXPECT_EQ(p.expression.get(), (std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}}));
    EXPECT_FALSE(p.keySignatures.has_value());
    EXPECT_FALSE(p.leftSystem.has_value());
    EXPECT_TRUE(p.leftMode.empty() && p.sourceHands.empty() && p.issues.empty() && p.slurs.empty());
    EXPECT_EQ(p.sources.get(), score.sources);

    ASSERT_EQ(p.notes.size(), 3u);
    EXPECT_EQ(p.notes[0].id, 1);
    EXPECT_EQ(p.notes[0].dur, 1);         // a length of 0 becomes 1
    EXPECT_EQ(p.notes[0].hand, Hand::L);  // a ghost below middle C
    EXPECT_TRUE(p.notes[0].ghost);
    EXPECT_EQ(p.notes[1].hand, Hand::R);
    EXPECT_EQ(p.notes[1].tick, 10);  // fractional ticks round, halves up
    EXPECT_EQ(p.notes[1].dur, 480);
    EXPECT_EQ(p.notes[2].id, 3);
    EXPECT_EQ(p.notes[2].tick, 11);
    EXPECT_FALSE(p.notes[2].hand.has_value());
    EXPECT_FALSE(p.notes[2].assignment.has_value());
    EXPECT_EQ(p.notes[2].fingering, 3);
    EXPECT_EQ(p.notes[2].articulations, std::vector<Articulation>{Articulation::Staccato});
    EXPECT_EQ(p.notes[2].source, (SourceRef{0, 0, {}, {}, {}}));

    // Without a title argument the score's own, else empty.
    score.title = "Own";
    EXPECT_EQ(createProject(score, instrument).meta.title, LocalizedName::both("Own"));
    score.title.reset();
    EXPECT_EQ(createProject(score, instrument).meta.title, LocalizedName::both(""));

    score.notes.resize(kMaxProjectNotes + 1);
    try {
        createProject(score, instrument);
        ADD_FAILURE() << "too many notes accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.code() + ": " + e.detail(), "too-large: the score has more than 100000 notes");
    }
}

TEST(CreateProject, CopiesMapsMarksAndScalesTicks) {
    ImportedScore score;
    score.ppq = 480;  // every reader gives 960; any other is scaled
    score.title = "T";
    score.composer = "C";
    score.tempoText = "Allegro 120";
    score.tempo = {{0, 90}, {480, 100}};
    score.timeSignatures = {{0, 3, 4}};
    score.keySignatures = std::vector<KeySignature>{{0, 2}};
    score.expression = {{0, 0.5, CurveShape::Step}};
    score.bellows = std::vector<BellowsMark>{{240, BellowsDirection::Pull}};
    score.labels = std::vector<Label>{{480, Hand::L, "M"}};
    score.notes = {note(240, 240, 60)};
    auto origin = std::make_shared<Origin>();
    origin->group = "g";
    origin->written = {240, 0, 60};
    score.notes[0].origin = origin;
    score.notes[0].tuplet = WrittenTuplet{0, 480, 3, 2};
    Project p = createProject(score, builtInInstrument(kPianoAccordion));
    EXPECT_EQ(p.meta.title, LocalizedName::both("T"));
    EXPECT_EQ(p.meta.composer, "C");
    EXPECT_EQ(p.meta.tempoMark, "Allegro 120");
    EXPECT_EQ(p.tempo.get(), (std::vector<TempoPoint>{{0, 90}, {960, 100}}));
    EXPECT_EQ(p.keySignatures, (std::vector<KeySignature>{{0, 2}}));
    EXPECT_EQ(p.expression.get(),
              (std::vector<ExpressionPoint>{{0, 0.5, CurveShape::Step}}));  // no marks: the import's curve
    EXPECT_EQ(p.bellows.get(), (std::vector<BellowsMark>{{480, BellowsDirection::Pull}}));
    EXPECT_EQ(p.labels.get(), (std::vector<Label>{{960, Hand::L, "M"}}));
    EXPECT_EQ(p.notes[0].tick, 480);
    EXPECT_EQ(p.notes[0].dur, 480);
    ASSERT_TRUE(p.notes[0].origin);
    EXPECT_EQ(p.notes[0].origin->written, (WrittenNote{480, 1, 60}));
    EXPECT_EQ(p.notes[0].tuplet, (WrittenTuplet{0, 960, 3, 2}));

    // Marks win over the import's own curve, and are scaled with their ends.
    score.dynamics = std::vector<DynamicMark>{{0, "p", std::nullopt}, {480, "cresc", 960}, {960, "f", std::nullopt}};
    Project marked = createProject(score, builtInInstrument(kPianoAccordion));
    EXPECT_EQ(marked.dynamics.get(),
              (std::vector<DynamicMark>{{0, "p", std::nullopt}, {960, "cresc", 1920}, {1920, "f", std::nullopt}}));
    EXPECT_EQ(marked.expression.get(),
              (std::vector<ExpressionPoint>{
                  {0, 0.42, CurveShape::Step}, {960, 0.42, CurveShape::Step}, {1920, 0.8, CurveShape::Linear}}));
}

TEST(CreateProject, MapsRegistrationsToTheNearestRegister) {
    ImportedScore score;
    score.registrations = std::vector<Registration>{
        {0, Hand::L, true, 0, false},   // deep
        {0, Hand::R, false, 2, false},  // celeste / violin
        {960, Hand::R, true, 0, true},  // organ
    };
    Project button = createProject(score, builtInInstrument(kButtonAccordionC));
    EXPECT_EQ(button.registers->left, (std::vector<RegisterChange>{{0, "deep"}}));
    EXPECT_EQ(button.registers->right, (std::vector<RegisterChange>{{0, "celeste"}, {960, "organ"}}));
    Project piano = createProject(score, builtInInstrument(kPianoAccordion));
    EXPECT_EQ(piano.registers->right[0].registerId, "violin");

    // An instrument without registers for a hand drops that hand's marks.
    Instrument bare = *builtInInstrument(kPianoAccordion);
    bare.registers = RegisterSet{{}, buttonRegisterSet().left};
    Project dropped = createProject(score, std::make_shared<const Instrument>(bare));
    EXPECT_TRUE(dropped.registers->right.empty());
    EXPECT_EQ(dropped.registers->left.size(), 1u);
}

TEST(CreateProject, RefusesANoteBeyondTheBarsAScoreCanHold) {
    // A damaged MIDI file: a few notes after enormous pauses would leave the
    // written score, the PDF and the MusicXML without them.
    const double whole = 4 * 960;
    struct Case {
        double tick;
        int beatsPerBar;
        bool refused;
    };
    const Case cases[] = {
        {whole * 150'000, 4, false},  // long, but every bar is written
        {whole * 250'000, 4, true},
        {whole * 150'000, 1, true},  // bars of 1/4 each count as a whole one
        {1e12, 4, true},
    };
    for (const Case& c : cases) {
        ImportedScore score;
        score.notes = {note(0, 480, 60), note(c.tick, 480, 62)};
        score.timeSignatures = {{0, c.beatsPerBar, 4}};
        auto make = [&] { return createProject(score, builtInInstrument(kButtonAccordionB)); };
        if (c.refused) {
            try {
                make();
                ADD_FAILURE() << c.tick;
            } catch (const Error& e) {
                EXPECT_EQ(e.code(), "too-large");
            }
        } else {
            EXPECT_EQ(make().notes.size(), 2u);
        }
    }
}

TEST(PairSlurs, NestsWithinAVoiceAndOpensOncePerChord) {
    SourceRef v1{{}, {}, "P1", 1, 1};
    SourceRef v2{{}, {}, "P1", 1, 2};
    SourceRef staff2{{}, {}, "P1", 2, 1};
    std::vector<ImportedNote> notes{
        note(0, 1, 60, v1),      note(0, 1, 64, v1),   // 1, 2: a chord that starts one slur
        note(10, 1, 62, v2),                           // 3: starts a slur in voice 2
        note(20, 1, 65, v1),                           // 4: starts a nested slur
        note(30, 1, 67, v1),                           // 5: ends the nested one and starts another
        note(40, 1, 60, v1),     note(40, 1, 72, v1),  // 6, 7: a chord ending one slur only
        note(50, 1, 50, staff2),                       // 8: ends in another staff: nothing open there
        note(60, 1, 62, v2),                           // 9: ends voice 2's slur
        note(70, 1, 64, v1),                           // 10: ends the outer slur
        note(80, 1, 64, v1),                           // 11: nothing open any more
    };
    for (int i : {0, 1, 2, 3, 4}) notes[i].slurStart = true;
    for (int i : {4, 5, 6, 7, 8, 9, 10}) notes[i].slurEnd = true;
    EXPECT_EQ(pairSlurs(notes), (std::vector<Slur>{{4, 5}, {5, 6}, {3, 9}, {1, 10}}));

    // A MIDI track and a notated part of the same number are other voices.
    std::vector<ImportedNote> mixed{note(0, 1, 60, {0, 0, {}, {}, {}}), note(10, 1, 62, {{}, {}, "0", {}, {}})};
    mixed[0].slurStart = true;
    mixed[1].slurEnd = true;
    EXPECT_TRUE(pairSlurs(mixed).empty());
}

}  // namespace
}  // namespace plivora
