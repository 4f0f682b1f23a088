/*
 * Runs the edits that put articulations, slurs, bellows, registers, dynamics and score details on
 * a piece, and checks the parsing and trimming of text. Most tests start from the same four-note
 * piece, pass its pointer through one or more edits and compare a whole stored list with the
 * expected one, so a stray, missing or misplaced entry shows up. An edit gives back a project
 * pointer and leaves its input as it was. Where nothing changes, the tests expect the very same
 * pointer, so those comparisons are of addresses, not of contents.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "edit/mark_operations.h"
#include "instrument/registers.h"

namespace plivora {
namespace {

Note note(int id, Tick tick, int pitch) {
    Note n;
    n.id = id;
    n.tick = tick;
    n.dur = 480;
    n.pitch = pitch;
    return n;
}

// Notes 1 and 2 form a chord at tick 0, so tests can tell order within a tick from order in time.
// Note ids run one ahead of list indexes: notes[2] is note 3. The second tempo point shows whether
// an edit of the opening tempo leaves later ones alone.
ProjectPtr fixture() {
    auto p = std::make_shared<Project>();
    p->instrument = builtInInstrument(kButtonAccordionB);
    p->notes = NoteList({note(1, 0, 60), note(2, 0, 64), note(3, 480, 67), note(4, 960, 72)});
    p->tempo = std::vector<TempoPoint>{{0, 90}, {3840, 100}};
    return p;
}

// Notes without marks give an empty list, so the index in the result stays the index of the note.
std::vector<std::vector<Articulation>> marksOf(const Project& p) {
    std::vector<std::vector<Articulation>> out;
    for (const Note& n : p.notes) out.push_back(n.articulations);
    return out;
}

TEST(MarkOperations, ToggleArticulation) {
    ProjectPtr p = fixture();
    using A = std::vector<Articulation>;
    p = toggleArticulation(p, {1, 3}, Articulation::Accent);
    EXPECT_EQ(marksOf(*p), (std::vector<A>{{Articulation::Accent}, {}, {Articulation::Accent}, {}}));
    // not every selected note has it: added where missing, in the written order
    p = toggleArticulation(p, {1, 2}, Articulation::Staccato);
    // Note 1 already has the accent and note 2 does not, so this adds it to note 2 and leaves note
    // 1 alone. Note 1 got its accent before its staccato, yet both notes must list the staccato
    // first.
    p = toggleArticulation(p, {1, 2}, Articulation::Accent);
    EXPECT_EQ(marksOf(*p)[0], (A{Articulation::Staccato, Articulation::Accent}));
    EXPECT_EQ(marksOf(*p)[1], (A{Articulation::Staccato, Articulation::Accent}));
    // all have it: removed from all; an emptied list disappears
    p = toggleArticulation(p, {1, 2, 3}, Articulation::Accent);
    EXPECT_EQ(marksOf(*p), (std::vector<A>{{Articulation::Staccato}, {Articulation::Staccato}, {}, {}}));
    ProjectPtr same = fixture();
    // An id that matches no note changes nothing, so the same pointer comes back.
    EXPECT_EQ(toggleArticulation(same, {99}, Articulation::Accent), same);
}

TEST(MarkOperations, ToggleSlur) {
    ProjectPtr p = fixture();
    EXPECT_EQ(toggleSlur(p, {1}), p);
    EXPECT_EQ(toggleSlur(p, {1, 2}), p);  // same tick
    ProjectPtr slurred = toggleSlur(p, {4, 2, 1, 3});
    // by tick, then pitch descending: the chord's top note opens the slur
    EXPECT_EQ(slurred->slurs.get(), (std::vector<Slur>{{2, 4}}));
    // The selection's outer notes are again 2 and 4, which is the slur already there, so it is
    // removed. Leaving note 3 out makes no difference: the ends alone identify a slur.
    EXPECT_TRUE(toggleSlur(slurred, {1, 2, 4})->slurs.empty());
    EXPECT_TRUE(p->slurs.empty());  // the original is untouched
}

TEST(MarkOperations, RespellAndBellows) {
    // The request of -9 for note 3 is limited to -2, and id 42, which no note has, is skipped
    // without an error.
    ProjectPtr p = respell(fixture(), {{1, 1}, {3, -9}, {42, 1}});
    EXPECT_EQ(p->notes[0].alter, 1);
    EXPECT_EQ(p->notes[2].alter, -2);
    EXPECT_FALSE(p->notes[1].alter);

    // The marks are set out of order and tick 960 twice: the list must end up sorted by tick, with
    // the later Push in place of the Pull.
    p = setBellows(p, 960, BellowsDirection::Pull);
    p = setBellows(p, 0, BellowsDirection::Push);
    p = setBellows(p, 960, BellowsDirection::Push);
    EXPECT_EQ(p->bellows.get(), (std::vector<BellowsMark>{{0, BellowsDirection::Push}, {960, BellowsDirection::Push}}));
    // Passing no direction removes the mark at that tick.
    p = setBellows(p, 0, std::nullopt);
    EXPECT_EQ(p->bellows.get(), (std::vector<BellowsMark>{{960, BellowsDirection::Push}}));
}

TEST(MarkOperations, SetExpression) {
    struct Case {
        std::vector<ExpressionEdit> in;
        std::vector<ExpressionPoint> out;
    };
    // With no points the curve is a flat 0.67. In the second case 480.4 rounds to 480, 2.0 is cut
    // to 1.0, and a point of the same level is put at tick 0 so that the curve covers the start.
    // In the third, -20 moves up to 0 and 0.01 rises to the floor of 0.05.
    const Case cases[] = {
        {{}, {{0, 0.67, CurveShape::Step}}},
        {{{480.4, 2.0, CurveShape::Linear}}, {{0, 1.0, CurveShape::Step}, {480, 1.0, CurveShape::Linear}}},
        {{{960, 0.5, CurveShape::Step}, {-20, 0.01, CurveShape::Linear}, {959.6, 0.3, CurveShape::Step}},
         {{0, 0.05, CurveShape::Linear},
          {960, 0.5, CurveShape::Step}}},  // sorted first, so 959.6 rounds onto 960 and 960 remains
    };
    for (const Case& c : cases) EXPECT_EQ(setExpression(fixture(), c.in)->expression.get(), c.out);
}

TEST(MarkOperations, RegisterFromBar) {
    ProjectPtr p = fixture();
    p = setRegisterFromBar(p, Hand::R, 3840, std::string("oboe"));
    p = setRegisterFromBar(p, Hand::R, 7680, std::string("oboe"));  // same as the one before: dropped
    EXPECT_EQ(p->registers->right, (std::vector<RegisterChange>{{3840, "oboe"}}));
    // A change put in at the start leaves the oboe at 3840 in force, so the bassoon at 7680 is a
    // real change again and is kept.
    p = setRegisterFromBar(p, Hand::R, 0, std::string("bassoon"));
    p = setRegisterFromBar(p, Hand::R, 7680, std::string("bassoon"));
    EXPECT_EQ(p->registers->right, (std::vector<RegisterChange>{{0, "bassoon"}, {3840, "oboe"}, {7680, "bassoon"}}));
    p = setRegisterFromBar(p, Hand::R, 3840, std::nullopt);  // the two bassoons now follow each other
    EXPECT_EQ(p->registers->right, (std::vector<RegisterChange>{{0, "bassoon"}}));
    EXPECT_TRUE(p->registers->left.empty());
}

// Without a change before it, a hand plays its first register (clarinet on the
// right, the first of the left's set on the left): choosing that one adds nothing.
TEST(MarkOperations, RegisterFromBarKeepsTheFirstRegisterWithoutAChange) {
    ProjectPtr p = fixture();
    // The id is read from the instrument, so the test holds whatever register comes first in the
    // left hand's set.
    const std::string firstLeft = registersOf(*p->instrument).left.front().id;
    EXPECT_EQ(setRegisterFromBar(p, Hand::R, 3840, std::string("clarinet")), p);
    EXPECT_EQ(setRegisterFromBar(p, Hand::R, 0, std::string("clarinet")), p);
    EXPECT_EQ(setRegisterFromBar(p, Hand::L, 3840, firstLeft), p);

    ProjectPtr oboe = setRegisterFromBar(p, Hand::R, 3840, std::string("oboe"));
    // Clarinet is the first register, but here it follows the oboe, so it has to be stored.
    ProjectPtr back = setRegisterFromBar(oboe, Hand::R, 7680, std::string("clarinet"));
    EXPECT_EQ(back->registers->right, (std::vector<RegisterChange>{{3840, "oboe"}, {7680, "clarinet"}}));
    // With the oboe gone, the clarinet at 7680 repeats the first register.
    EXPECT_TRUE(setRegisterFromBar(back, Hand::R, 3840, std::nullopt)->registers->right.empty());
}

TEST(MarkOperations, ScoreInfo) {
    ProjectPtr p = fixture();
    // The piece has no tempo words yet, so the text shown is the number of its first tempo point.
    ScoreInfo shown = scoreInfoOf(*p, "uk");
    EXPECT_EQ(shown.tempoText, "90");
    EXPECT_EQ(shown.title, "");

    // Texts are trimmed, and an empty subtitle leaves the field unset. The 132 read from the tempo
    // text replaces the 90 at tick 0, while the point at 3840 keeps its 100.
    ProjectPtr q = applyScoreInfo(p, {"  Polka ", "", " Folk song ", "", "Allegro 132"});
    EXPECT_EQ(q->meta.title, LocalizedName::both("Polka"));
    EXPECT_FALSE(q->meta.subtitle);
    EXPECT_EQ(q->meta.composer, "Folk song");
    EXPECT_EQ(q->meta.tempoMark, "Allegro 132");
    EXPECT_EQ(q->tempo.get(), (std::vector<TempoPoint>{{0, 132}, {3840, 100}}));

    ProjectPtr words = applyScoreInfo(p, {"T", "", "C", "", "Allegro"});
    EXPECT_EQ(words->tempo[0].bpm, 90);  // a word alone keeps the tempo
    auto bare = std::make_shared<Project>(*p);
    bare->tempo = std::vector<TempoPoint>{};
    // "5" is too small to count as a tempo and is taken as words, so a piece without tempo points
    // gets 120 at tick 0.
    EXPECT_EQ(applyScoreInfo(bare, {"T", "", "C", "", "5"})->tempo.get(), (std::vector<TempoPoint>{{0, 120}}));
}

TEST(MarkOperations, ChordNotesAndVariants) {
    ProjectPtr p = fixture();
    // The choice is unset to begin with, so unsetting it is no change.
    EXPECT_EQ(setChordNotes(p, std::nullopt), p);
    p = setChordNotes(p, ChordNotes::Single);
    EXPECT_EQ(p->chordNotes, ChordNotes::Single);
    p = togglePlayerVariant(p, "piano-accordion");
    p = togglePlayerVariant(p, "button-accordion-c");
    EXPECT_EQ(p->variants, (std::vector<std::string>{"piano-accordion", "button-accordion-c"}));
    // Switching off the last variant unsets the field instead of leaving an empty list.
    p = togglePlayerVariant(togglePlayerVariant(p, "piano-accordion"), "button-accordion-c");
    EXPECT_FALSE(p->variants);
}

TEST(TempoMark, Parsing) {
    struct Case {
        std::string text;
        TempoMark mark;
    };
    // A number outside the accepted range, such as 5 or 500, stays part of the words, and so does
    // one with too many digits to be a tempo. A decimal comma reads as a point: "60,5" gives 60.5.
    // The two signs in the last row lie just beyond the recognised range, so they stay in the
    // words while the 40 is still found.
    const Case cases[] = {
        {"Moderato ♩ = 96", {"Moderato", 96}},
        {"Andante (♩=72)", {"Andante", 72}},
        {"120", {"", 120}},
        {"Allegro", {"Allegro", std::nullopt}},
        {"5", {"5", std::nullopt}},
        {"  Lento  ", {"Lento", std::nullopt}},
        {"Adagio 60,5", {"Adagio", 60.5}},
        {"Presto 500", {"Presto 500", std::nullopt}},
        {"99999999999999999999999999", {"99999999999999999999999999", std::nullopt}},
        // A music font's metronome notes, as MuseScore writes them, count as "♩".
        {"Allegretto \xEE\xB2\xA5 = 84", {"Allegretto", 84}},                             // U+ECA5
        {"(\xEE\xB2\xA0\xEE\xB2\xB7=60) Largo", {"Largo", 60}},                           // U+ECA0, U+ECB7
        {"Vivo \xEE\x87\x95 = 132 \xEE\x87\xAF", {"Vivo", 132}},                          // U+E1D5, U+E1EF
        {"Grave \xEE\xB2\x9F 40 \xEE\xB2\xB8", {"Grave \xEE\xB2\x9F \xEE\xB2\xB8", 40}},  // outside
    };
    for (const Case& c : cases) EXPECT_EQ(parseTempoMark(c.text), c.mark) << c.text;
}

TEST(Text, TrimsUnicodeSpaces) {
    EXPECT_EQ(trimText("\xC2\xA0 Polka\t\n"), "Polka");
    EXPECT_EQ(trimText("\xE3\x80\x80Пісня\xE2\x80\x83"), "Пісня");
    EXPECT_EQ(trimText("   "), "");
    EXPECT_EQ(trimText("a b"), "a b");
    EXPECT_EQ(trimText("  \t\r\n Track 1 \v\f"), "Track 1");
    EXPECT_EQ(trimText("\xE2\x80\xA8é\xE2\x80\xAF\xEF\xBB\xBF"), "é");  // line separator, narrow no-break space, BOM
    // The multiplication sign sits among the accented Latin capitals in Unicode but has no lower
    // case, so it must come through unchanged.
    EXPECT_EQ(lowerCaseText("ACCORDÉON Акордеон ПЯТЬ ЇЖАК Є ×"), "accordéon акордеон пять їжак є ×");
}

}  // namespace
}  // namespace plivora

namespace plivora {
namespace {

// The expression curve is worked out anew from the dynamic marks after each change to them.
TEST(MarkOperations, DynamicsRebuildTheCurve) {
    ProjectPtr p = fixture();
    auto manual = setExpression(p, {{0, 0.2, CurveShape::Step}, {480, 0.9, CurveShape::Linear}});
    ProjectPtr piano = setDynamicLevel(manual, 0, "p");
    EXPECT_EQ(piano->dynamics.get(), (std::vector<DynamicMark>{{0, "p", std::nullopt}}));
    EXPECT_EQ(piano->expression.get(),
              (std::vector<ExpressionPoint>{{0, 0.42, CurveShape::Step}}));  // manual edits replaced
    EXPECT_EQ(setDynamicLevel(piano, 0, "fff"), piano);                      // not a mark a project holds

    ProjectPtr swell = setHairpin(setDynamicLevel(piano, 1920, "f"), 960, 1920, "cresc");
    // The level of "p", 0.42, holds up to 960, where the hairpin starts, then rises in a straight
    // line to the 0.8 of "f" at 1920. The shape is stored on the point where the line arrives.
    EXPECT_EQ(swell->expression.get(),
              (std::vector<ExpressionPoint>{
                  {0, 0.42, CurveShape::Step}, {960, 0.42, CurveShape::Step}, {1920, 0.8, CurveShape::Linear}}));
    // a new hairpin replaces the ones it overlaps and keeps the others
    ProjectPtr other = setHairpin(setHairpin(swell, 3840, 4800, "dim"), 1440, 2400, "dim");
    // The dim from 1440 to 2400 overlaps the cresc from 960 to 1920 and removes it. The dim at
    // 3840 starts after that range and stays, as does the "f" inside it, since level marks are not
    // hairpins.
    std::vector<std::string> marks;
    for (const DynamicMark& d : other->dynamics.get()) marks.push_back(std::to_string(d.tick) + d.mark);
    EXPECT_EQ(marks, (std::vector<std::string>{"0p", "1440dim", "1920f", "3840dim"}));

    // clearing from inside a hairpin keeps it: it starts before the range
    ProjectPtr cleared = clearDynamics(swell, 1000, 5000);
    // The "f" at 1920 lies inside the cleared range and goes.
    marks.clear();
    for (const DynamicMark& d : cleared->dynamics.get()) marks.push_back(std::to_string(d.tick) + d.mark);
    EXPECT_EQ(marks, (std::vector<std::string>{"0p", "960cresc"}));
    // With no marks left the curve falls back to the flat default, not to the points drawn by hand
    // before.
    EXPECT_EQ(clearDynamics(cleared, 0, 100000)->expression.get(),
              (std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}}));
}

}  // namespace
}  // namespace plivora
