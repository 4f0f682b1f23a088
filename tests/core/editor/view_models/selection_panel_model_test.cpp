/*
 * Drives the selection panel's functions against a small arranged piece: select notes, run a
 * command, then summarize again. The commands write through EditorState, so a result is read back
 * from a fresh summary or from the state itself. Steps within a test build on each other, since
 * one Panel carries its selection and edits to the end of the test.
 */
#include <gtest/gtest.h>

#include "arrange/arranger.h"
#include "core/arrange/generated_projects.h"
#include "editor/view_models/selection_panel_model.h"
#include "support/english_translator.h"

namespace plivora {
namespace {

using testing::kBar;
using testing::kQuarter;

struct Panel {
    Translator t = testing::englishTranslator();
    // Built from t, so t has to stay declared above it: members initialize in declaration order.
    EditorState state{t};
    int melody1 = 0, melody2 = 0, bass = 0;
    Panel() {
        testing::PieceBuilder b(kButtonAccordionB);
        melody1 = b.add(0, kQuarter, 72).id;
        melody2 = b.add(kQuarter, kQuarter, 74).id;
        bass = b.add(0, 2 * kQuarter, 36).id;
        // Lies outside the selections below and gives the piece a second bar.
        b.add(kBar, kQuarter, 76);
        state.openProject(arrange(std::make_shared<const Project>(b.build())), "Song", std::nullopt);
    }
    void select(std::vector<int> ids) { state.select(ids, SelectMode::Replace); }
};

TEST(SelectionPanel, OnStatesOverTheWholeSelection) {
    Panel p;
    // Passed in reverse, so the order of s.ids must come from the ticks. The range ends where
    // melody2 does: it starts at one quarter and lasts one, giving 2 * kQuarter.
    p.select({p.melody2, p.melody1});
    SelectionSummary s = summarizeSelection(p.state);
    EXPECT_EQ(s.ids, (std::vector<int>{p.melody1, p.melody2})) << "by tick";
    EXPECT_EQ(s.pitches, "C6 D6 · Bar 1, beat 1");
    EXPECT_TRUE(s.allRight);
    EXPECT_FALSE(s.allLeft);
    EXPECT_EQ(s.rangeEnd, 2 * kQuarter);

    p.select({p.melody1, p.bass});  // both hands: neither is on
    s = summarizeSelection(p.state);
    EXPECT_FALSE(s.allRight || s.allLeft);
    toggleSelectionArticulation(p.state, Articulation::Staccato);
    EXPECT_TRUE(summarizeSelection(p.state).allStaccato);
    toggleSelectionArticulation(p.state, Articulation::Staccato);  // all had it: removed from all
    EXPECT_FALSE(summarizeSelection(p.state).allStaccato);

    setSelectionFinger(p.state, 3);
    s = summarizeSelection(p.state);
    // Finger n sits at index n - 1, so finger 3 is read from fingers[2]. Setting it also locks
    // both selected notes until they are released.
    EXPECT_TRUE(s.fingers[2]);
    EXPECT_EQ(s.locked, 2);
    releaseSelection(p.state);
    EXPECT_EQ(summarizeSelection(p.state).locked, 0);

    skipSelection(p.state, true);
    EXPECT_EQ(summarizeSelection(p.state).skipped, 2);
}

TEST(SelectionPanel, MarksAtTheFirstNoteAndOverTheRange) {
    Panel p;
    p.select({p.melody1, p.melody2});
    setSelectionLevel(p.state, "p");
    setSelectionHairpin(p.state, "cresc");
    const auto& marks = p.state.project()->dynamics.get();
    ASSERT_EQ(marks.size(), 2u);
    // A level is a point with no end; a hairpin spans from the start of the first selected note to
    // the end of the last.
    EXPECT_EQ(marks[0], (DynamicMark{0, "p", std::nullopt}));
    EXPECT_EQ(marks[1], (DynamicMark{0, "cresc", 2 * kQuarter}));
    EXPECT_EQ(summarizeSelection(p.state).level, "p");
    clearSelectionDynamics(p.state);
    EXPECT_TRUE(p.state.project()->dynamics.empty());

    setSelectionBellows(p.state, BellowsDirection::Pull);
    EXPECT_TRUE(summarizeSelection(p.state).pull);

    // A label over the right hand; nine characters are cut to eight.
    setSelectionLabel(p.state, std::string("  rit. e dim  "));
    // Outer spaces go before the cut. Cutting first would spend two of the eight places on them
    // and leave "rit. e".
    EXPECT_EQ(summarizeSelection(p.state).label, "rit. e d");
    setSelectionLabel(p.state, std::string("зм"));
    EXPECT_EQ(summarizeSelection(p.state).label, "зм");
    std::size_t steps = p.state.history().past().size();
    setSelectionLabel(p.state, std::string("зм"));  // the same text: no new step
    EXPECT_EQ(p.state.history().past().size(), steps);
    setSelectionLabel(p.state, std::nullopt);
    EXPECT_EQ(summarizeSelection(p.state).label, "");

    // Respelling cycles the written name of C through B♯ and D double flat.
    respellSelection(p.state);
    EXPECT_EQ(p.state.project()->notes[*indexOfNote(*p.state.project(), p.melody1)].alter, 1);
}

TEST(SelectionPanel, RegisterEditorOfABar) {
    Panel p;
    p.state.setRegisterBar(RegisterBar{Hand::R, 2});
    std::optional<RegisterEditor> editor = registerEditorOf(p.state);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->heading, "Right-hand register from bar 2");
    // Bars count from 1, so bar 2 starts one bar after tick 0.
    EXPECT_EQ(editor->tick, kBar);
    EXPECT_FALSE(editor->chosen);
    // rfind from position 0 is a prefix test; the text in the brackets is left open.
    EXPECT_EQ(editor->keep.rfind("No change (", 0), 0u);
    ASSERT_GE(editor->registers.size(), 2u);
    setBarRegister(p.state, editor->registers[1].first);
    EXPECT_EQ(registerEditorOf(p.state)->chosen, editor->registers[1].first);
    setBarRegister(p.state, std::nullopt);
    EXPECT_FALSE(registerEditorOf(p.state)->chosen);
}

}  // namespace
}  // namespace plivora
