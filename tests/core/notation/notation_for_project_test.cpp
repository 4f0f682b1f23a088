/*
 * Builds small projects in code and checks the score that notationForProject makes of them: which
 * notes become events, hints or graces, and which register marks, chord labels and dynamics are
 * shown. The tests start from one plain 4/4 project and replace only the parts they are about.
 * Some go on to write the notation as MusicXML, then search the text or read the notes back, so
 * the two stages are checked together. The last test calls addChordRoleLabels directly, with a
 * table of labels and chord presses.
 */
#include <gtest/gtest.h>

#include "notation/chord_role_labels.h"
#include "notation/musicxml_export.h"
#include "notation/notation_for_project.h"
#include "notation/score_header.h"
#include "project/dynamics.h"
#include "support/musicxml_checks.h"

namespace plivora {
namespace {

constexpr const char* kCMajorButton = "L-r 3-c 11";  // C E G on the B-system Stradella bass
constexpr const char* kCMinorButton = "L-r 4-c 11";

// With 960 ticks to the quarter, a 4/4 bar is 3840 ticks, so bars begin at 0, 3840, 7680 and 11520
// in the tests below. The key has no sharps or flats.
Project baseProject() {
    Project p;
    p.instrument = builtInInstrument(kButtonAccordionB);
    p.tempo = std::vector<TempoPoint>{{0, 120}};
    p.timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    p.keySignatures = std::vector<KeySignature>{{0, 0}};
    return p;
}

// Makes a quarter note; tests that need another length set dur afterwards. Only a note with a
// button gets an assignment, and its finger is then 3, which is how a test can tell whether
// fingers reach the score.
Note note(int id, Tick tick, int pitch, std::optional<Hand> hand, const char* button = nullptr) {
    Note n;
    n.id = id;
    n.tick = tick;
    n.dur = 960;
    n.pitch = pitch;
    n.hand = hand;
    if (button) n.assignment = Assignment{button, 3, false};
    return n;
}

// Looks only at the first segment that starts exactly at the tick. A tick inside a longer segment,
// or with no segment, gives an empty list.
std::vector<int> pitchesAt(const Notation& n, Hand hand, Tick tick) {
    for (const NoteSegment& s : n.segmentsOf(hand))
        if (s.tick == tick) {
            std::vector<int> pitches;
            for (const NoteHead& h : s.heads) pitches.push_back(h.pitch);
            return pitches;
        }
    return {};
}

TEST(NotationForProject, LeftHandChordButtonsOnTheStaff) {
    struct Case {
        std::optional<ChordNotes> chordNotes;
        bool singleNoteInput;
        int notesOnTheButton;
        std::vector<int> staff;
    };
    // A C major button pressed with the written note C3.
    const Case cases[] = {
        {ChordNotes::Single, true, 1, {48}},  // the note stands for the chord
        {ChordNotes::Single, true, 2, {60}},  // the root, in the chord register
        {ChordNotes::Single, false, 1, {60}}, {ChordNotes::Full, true, 1, {55, 60, 64}},  // every tone of the chord
        {ChordNotes::Full, false, 1, {60}},  // its own class in the chord register
        {std::nullopt, true, 1, {48}},       // as written
        {std::nullopt, false, 1, {60}},
    };
    // The pitches pressed are C3 (48) and, for two notes, also C4 (60), at one tick and on one
    // button. Where the chord register applies, 48 moves up an octave to 60. The full chord is
    // expected as 55, 60, 64, that is G3, C4, E4, so the root is not the lowest note.
    for (const Case& c : cases) {
        Project p = baseProject();
        p.chordNotes = c.chordNotes;
        p.singleNoteChords = c.singleNoteInput;
        std::vector<Note> notes;
        for (int i = 0; i < c.notesOnTheButton; ++i)
            notes.push_back(note(i + 1, 0, 48 + 12 * i, Hand::L, kCMajorButton));
        p.notes = NoteList(notes);
        EXPECT_EQ(pitchesAt(notationForProject(p), Hand::L, 0), c.staff)
            << (c.chordNotes ? toString(*c.chordNotes) : "as written")
            << (c.singleNoteInput ? ", single-note input" : "") << ", " << c.notesOnTheButton << " notes";
    }
}

TEST(NotationForProject, EventsHandsHintsAndChosenSpellings) {
    Project p = baseProject();
    Note sharp = note(1, 0, 61, std::nullopt);
    // Pitch 61 would be C sharp by default in many spellings; an alter of -1 asks for the natural
    // a semitone above, 62, lowered: D flat.
    sharp.alter = -1;
    sharp.articulations = {Articulation::Staccato};
    Note low = note(2, 0, 50, std::nullopt);
    Note skipped = note(3, 960, 64, Hand::R);
    skipped.skipped = true;
    Note ghostLow = note(4, 960, 50, std::nullopt);
    ghostLow.ghost = true;
    Note ghostHigh = note(5, 1920, 62, std::nullopt);
    ghostHigh.ghost = true;
    ghostHigh.alter = 2;  // C double sharp
    // Copied once ghostHigh is complete, so apart from the id the skipped flag is the only
    // difference. It must keep the note out of the hints too.
    Note skippedGhost = ghostHigh;
    skippedGhost.id = 6;
    skippedGhost.skipped = true;
    // A chord button rewritten into the chord register loses its chosen spelling.
    Note button = note(7, 1920, 48, Hand::L, kCMajorButton);
    button.alter = 1;
    p.notes = NoteList({sharp, low, skipped, ghostLow, ghostHigh, skippedGhost, button});

    Notation n = notationForProject(p);
    // Of the seven notes, the two without a hand and the chord button become events. The two
    // skipped ones vanish, and the two remaining ghosts turn into hints.
    ASSERT_EQ(n.events.size(), 3u);
    EXPECT_EQ(n.events[0].hand, Hand::R);  // no hand: from middle C up, the right
    EXPECT_EQ(n.events[0].alter, -1);
    EXPECT_EQ(n.events[0].articulations, std::vector<Articulation>{Articulation::Staccato});
    EXPECT_EQ(n.events[0].finger, std::nullopt);
    EXPECT_EQ(n.events[1].hand, Hand::L);
    EXPECT_EQ(n.events[2].finger, 3);
    EXPECT_EQ(n.events[2].alter, std::nullopt);
    // Steps count letter names, seven to the octave, with C as 0: D4 is 4 * 7 + 1 = 29. The
    // alteration is kept apart, so D flat has the same step as D.
    EXPECT_EQ(n.segments[0][0].heads[0].step, 29);  // D flat 4, as chosen
    // By the same count the low ghost, 50, is D3 = 22 with no alteration, and the high one, 62, is
    // C4 = 28 raised by 2. Without a hand, ghosts are split at middle C like the played notes.
    EXPECT_EQ(n.hints, (std::vector<Hint>{{Hand::L, 960, 22, 0, 0}, {Hand::R, 1920, 28, 2, 0}}));
}

TEST(NotationForProject, RegisterMarks) {
    Project p = baseProject();
    RegisterChanges changes;
    changes.right = {{0, "clarinet"}, {960, "no-such-register"}, {1920, "accordion"}};
    changes.left = {{0, "master"}};
    p.registers = changes;
    // The last three values are the low reed, the number of middle reeds and the high reed, as
    // toMusicXml writes them. The name no instrument register matches leaves no mark, and the
    // changes around it are unaffected. The project has no notes, so marks do not depend on any.
    EXPECT_EQ(notationForProject(p).registers,
              (std::vector<RegisterMark>{
                  {Hand::R, 0, false, 1, false}, {Hand::R, 1920, false, 2, true}, {Hand::L, 0, true, 1, true}}));
}

TEST(NotationForProject, OneNoteChordsGetLabelsThatNameThem) {
    Project p = baseProject();
    p.chordNotes = ChordNotes::Single;
    p.singleNoteChords = true;
    p.labels = std::vector<Label>{{0, Hand::L, "M"}, {0, Hand::R, "Allegro"}};
    // Three C major presses under the "M", then a C minor press in the same bar.
    p.notes = NoteList({note(1, 0, 60, Hand::L, kCMajorButton), note(2, 960, 60, Hand::L, kCMajorButton),
                        note(3, 1920, 60, Hand::L, kCMajorButton), note(4, 2880, 60, Hand::L, kCMinorButton)});
    // The four presses share one pitch, so only the button tells major from minor. The "M" still
    // fits the presses at 960 and 1920 and is not repeated; the first press it does not fit, at
    // 2880, gets a label. The right-hand text stays as it is.
    EXPECT_EQ(notationForProject(p).labels,
              (std::vector<Label>{{0, Hand::L, "M"}, {0, Hand::R, "Allegro"}, {2880, Hand::L, "m"}}));
}

// The plain marks the MusicXML names, in order.
std::vector<std::string> xmlDynamics(const std::string& xml) {
    std::vector<std::string> marks;
    for (std::size_t at = xml.find("<dynamics>"); at != std::string::npos; at = xml.find("<dynamics>", at + 1)) {
        // "<dynamics>" is 10 characters long, so the search starts right after it and finds the
        // child element. Its name ends at a slash, a bracket or a space: "<dynamics><mf/>" gives
        // "mf".
        std::size_t open = xml.find('<', at + 10) + 1;
        marks.push_back(xml.substr(open, xml.find_first_of("/> ", open) - open));
    }
    return marks;
}

TEST(NotationForProject, OneDynamicPerTickTheOneTheCurveFollows) {
    // An import keeps one mark per source staff: three at bar 2, two at bar 3.
    Project p = baseProject();
    // The second note starts bar 4, so the score reaches the last marks.
    p.notes = NoteList({note(1, 0, 72, Hand::R), note(2, 11520, 72, Hand::R)});
    const std::vector<DynamicMark> marks{{0, "p", std::nullopt},      {3840, "f", std::nullopt},
                                         {3840, "mp", std::nullopt},  {3840, "cresc", 5760},
                                         {3840, "mf", std::nullopt},  {7680, "sfz", std::nullopt},
                                         {7680, "pp", std::nullopt},  {7680, "zz", std::nullopt},
                                         {11520, "mf", std::nullopt}, {11520, "mf", std::nullopt}};
    p.dynamics = marks;
    Notation n = notationForProject(p);
    // At 3840 the f wins over mp and mf, and the hairpin stays because it is no plain mark. At
    // 7680 the pp wins though sfz comes first in the list, so position alone does not decide. Two
    // equal marks at 11520 become one.
    const std::vector<DynamicMark> shown{{0, "p", std::nullopt},
                                         {3840, "f", std::nullopt},
                                         {3840, "cresc", 5760},
                                         {7680, "pp", std::nullopt},
                                         {11520, "mf", std::nullopt}};
    EXPECT_EQ(n.dynamics, shown);
    EXPECT_EQ(p.dynamics.get(), marks);  // the project keeps every mark

    // The volume curve sounds each tick at the level of the mark shown there.
    int compared = 0;
    // The curve is computed from the full list, not from the reduced one, so this shows that both
    // choose the same mark. The hairpin is passed over because it shares its tick with the f.
    for (const ExpressionPoint& point : expressionFromDynamics(marks))
        for (const DynamicMark& m : shown)
            if (!m.isHairpin() && m.tick == point.tick) {
                EXPECT_EQ(markLevel(m.mark), point.value) << m.tick;
                ++compared;
            }
    // One comparison for each of p, f, pp and mf. Without this count the loop would pass even if
    // no curve point met a mark.
    EXPECT_EQ(compared, 4);

    // The hairpin is missing here because it is written as a wedge, not as a dynamics element.
    EXPECT_EQ(xmlDynamics(toMusicXml(n, scoreHeaderFor(p, "en", "x"))),
              (std::vector<std::string>{"p", "f", "pp", "mf"}));
}

TEST(NotationForProject, ReadsBackFromItsMusicXml) {
    // Chord buttons as written with single-note input, ties over barlines, a
    // grace note, a chord, a hint and a skipped note.
    Project p = baseProject();
    p.singleNoteChords = true;
    // Runs from 2880 to 4800 and so crosses the barline at 3840. It is written as two tied notes
    // but must come back as one.
    Note tied = note(1, 2880, 61, Hand::R);
    tied.dur = 1920;
    // Ends at 4800, exactly where the chord starts. The chord's upper note comes 10 ticks late and
    // must still be written at 4800 with the lower one.
    Note grace = note(2, 4760, 76, Hand::R);
    grace.dur = 40;
    Note chordA = note(3, 4800, 72, Hand::R), chordB = note(4, 4810, 79, Hand::R);
    Note skipped = note(5, 960, 70, Hand::R);
    skipped.skipped = true;
    Note hint = note(6, 0, 43, Hand::L);
    hint.ghost = true;
    p.notes = NoteList({note(7, 0, 48, Hand::L, kCMajorButton), note(8, 960, 52, Hand::L, kCMinorButton), tied, grace,
                        chordA, chordB, skipped, hint});
    Notation n = notationForProject(p);
    std::string xml = toMusicXml(n, scoreHeaderFor(p, "en", "x"));
    EXPECT_EQ(testing::roundTripProblems(p, n, xml), "");
    // The keys are staff, tick and pitch. The grace, the skipped note and the hint are not among
    // them, and the left hand keeps its written 48 and 52 because chordNotes is unset and
    // single-note input is on.
    EXPECT_EQ(testing::readBackNotes(xml),
              (std::set<testing::NoteKey>{{1, 2880, 61}, {1, 4800, 72}, {1, 4800, 79}, {2, 0, 48}, {2, 960, 52}}));
}

TEST(NotationForProject, WrittenGracesAreWrittenAsGracesBeforeTheirNote) {
    // Two acciaccaturas before a C, and an appoggiatura that plays half its G.
    auto origin = [](Tick tick, int pitch, std::vector<int> graces, bool slash) {
        // The graces and their main note share one Origin, which holds the main note as written,
        // always a quarter here, and the grace pitches before it.
        auto o = std::make_shared<Origin>();
        o->written = {tick, 960, pitch};
        o->graces = Graces{std::move(graces), slash};
        return std::shared_ptr<const Origin>(o);
    };
    auto played = [](int id, Tick tick, Tick dur, int pitch, std::shared_ptr<const Origin> from) {
        Note n = note(id, tick, pitch, Hand::R);
        n.dur = dur;
        n.origin = std::move(from);
        return n;
    };
    auto run = origin(960, 72, {74, 76}, true), appoggiatura = origin(2880, 67, {69}, false);
    Project p = baseProject();
    // Each group fills its main note's written quarter: 60 + 60 + 840 ticks from 960 to 1920, and
    // 480 + 480 from 2880 to 3840.
    p.notes = NoteList({note(1, 0, 60, Hand::R), played(2, 960, 60, 74, run), played(3, 1020, 60, 76, run),
                        played(4, 1080, 840, 72, run), played(5, 2880, 480, 69, appoggiatura),
                        played(6, 3360, 480, 67, appoggiatura)});
    Notation n = notationForProject(p);
    const auto& graces = n.gracesOf(Hand::R);
    ASSERT_EQ(graces.size(), 3u);
    // Both graces of the run take the main note's written tick, 960, although the second is played
    // at 1020. fromMain counts back from the main note, so 76 next to it is 0 and 74 before it is
    // 1.
    EXPECT_EQ(std::make_tuple(graces[0].tick, graces[0].heads.at(0).pitch, graces[0].fromMain, graces[0].slash),
              std::make_tuple(Tick{960}, 74, 1, true));
    EXPECT_EQ(std::make_tuple(graces[1].tick, graces[1].heads.at(0).pitch, graces[1].fromMain, graces[1].slash),
              std::make_tuple(Tick{960}, 76, 0, true));
    EXPECT_EQ(std::make_tuple(graces[2].tick, graces[2].heads.at(0).pitch, graces[2].fromMain, graces[2].slash),
              std::make_tuple(Tick{2880}, 69, 0, false));
    // The main notes keep their written quarters.
    for (Tick tick : {Tick{960}, Tick{2880}}) {
        auto seg = std::find_if(n.segmentsOf(Hand::R).begin(), n.segmentsOf(Hand::R).end(),
                                [&](const NoteSegment& s) { return s.tick == tick && !s.rest; });
        ASSERT_NE(seg, n.segmentsOf(Hand::R).end()) << tick;
        EXPECT_EQ(seg->len, 960) << tick;
        // One head means that no grace pitch was taken into the main note as a chord tone.
        EXPECT_EQ(seg->heads.size(), 1u) << tick;
    }
    std::string xml = toMusicXml(n, scoreHeaderFor(p, "en", "x"));
    std::size_t slashed = 0, plain = 0;
    // The slashed form is exactly 20 characters; a grace element written in another way counts as
    // plain.
    for (std::size_t at = xml.find("<grace"); at != std::string::npos; at = xml.find("<grace", at + 1))
        (xml.compare(at, 20, "<grace slash=\"yes\"/>") == 0 ? slashed : plain) += 1;
    EXPECT_EQ(slashed, 2u);
    EXPECT_EQ(plain, 1u);

    // A group edited since (its grace re-pitched) is written as it is played.
    p.notes = NoteList({played(5, 2880, 480, 71, appoggiatura), played(6, 3360, 480, 67, appoggiatura)});
    EXPECT_TRUE(notationForProject(p).gracesOf(Hand::R).empty());
}

TEST(AddChordRoleLabels, TheLabelThatGovernsAPress) {
    const std::vector<TimeSignature> metre{{0, 4, 4}};
    struct Case {
        const char* what;
        std::vector<Label> labels;
        std::vector<ChordPress> presses;
        std::vector<Label> result;
    };
    // A press gets a new label only when the one that governs it names another role. Bar 2 starts
    // at 3840, so the press at 4800 looks back to the label at 0. In the run of three, the "m"
    // added at 960 also covers 1920, and the major press at 2880 needs an "M" again. Whole lists
    // are compared, so the order of labels on one tick counts.
    const Case cases[] = {
        {"no label at all", {}, {{960, Role::Seventh}}, {{960, Hand::L, "7"}}},
        {"a later label in the same bar governs",
         {{1920, Hand::L, "maj."}},
         {{0, Role::Major}},
         {{1920, Hand::L, "maj."}}},
        {"the last label before the bar governs",
         {{0, Hand::L, "dim"}},
         {{4800, Role::Diminished}},
         {{0, Hand::L, "dim"}}},
        {"a right-hand label names no chord",
         {{0, Hand::R, "m"}},
         {{0, Role::Minor}},
         {{0, Hand::R, "m"}, {0, Hand::L, "m"}}},
        {"an added label governs the presses after it",
         {{0, Hand::L, "M"}},
         {{960, Role::Minor}, {1920, Role::Minor}, {2880, Role::Major}},
         {{0, Hand::L, "M"}, {960, Hand::L, "m"}, {2880, Hand::L, "M"}}},
        {"labels that are no chord are passed over",
         {{0, Hand::L, "Cmaj7"}, {0, Hand::L, "зм"}},
         {{0, Role::Diminished}},
         {{0, Hand::L, "Cmaj7"}, {0, Hand::L, "зм"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(addChordRoleLabels(c.labels, c.presses, metre, kPpq), c.result) << c.what;
}

}  // namespace
}  // namespace plivora
