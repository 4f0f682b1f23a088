/*
 * Joins the arranger's issues with those found while building the player document into one list
 * for display. Arranger issues name notes and validation issues name presses, so both are brought
 * to note ids and a tick, and the list is sorted by tick. The counts come from that list, with
 * validation errors counted apart.
 */
#include <gtest/gtest.h>

#include "player/shown_issues.h"

namespace plivora {
namespace {

// Without a button the note has no assignment and the finger is ignored.
Note assigned(int id, Tick tick, Hand hand, std::optional<std::string> button, std::optional<int> finger) {
    Note n;
    n.id = id;
    n.tick = tick;
    n.dur = 480;
    n.pitch = 60;
    n.hand = hand;
    if (button) n.assignment = Assignment{*button, finger, true};
    return n;
}

TEST(ShownIssues, MergesArrangementAndValidationByTick) {
    Project p;
    p.instrument = builtInInstrument(kButtonAccordionB);
    p.tempo = std::vector<TempoPoint>{{0, 120}};
    p.timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    p.expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
    // The notes are not in tick order; 1 and 2 share button and tick and so become one press.
    p.notes = NoteList({assigned(1, 960, Hand::R, "R-r 3-c 7", std::nullopt),   // 60 on the B system: finger missing
                        assigned(2, 960, Hand::R, "R-r 3-c 7", std::nullopt),   // same press
                        assigned(3, 480, Hand::R, std::nullopt, std::nullopt),  // could not be placed
                        assigned(4, 0, Hand::R, "R-r 3-c 5", 2)});
    p.issues = std::vector<Issue>{{"out-of-range", IssueLevel::Error, {3}},
                                  {"octave-shift", IssueLevel::Warning, {99}},  // a note that is gone: tick 0
                                  {"reduced", IssueLevel::Warning, {1}}};
    p.registers = RegisterChanges{{{0, "kazoo"}}, {}};
    auto built = buildPlayerDocument(p);
    auto shown = shownIssues(p, built.document, built.issues);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], (ShownIssue{IssueLevel::Warning, "octave-shift", {99}, 0}));
    EXPECT_EQ(shown[1],
              (ShownIssue{IssueLevel::Warning, "unknown-register", {}, 0}));  // arrangement issues first at a tick
    EXPECT_EQ(shown[2], (ShownIssue{IssueLevel::Error, "out-of-range", {3}, 480}));
    EXPECT_EQ(shown[3], (ShownIssue{IssueLevel::Warning, "reduced", {1}, 960}));
    // The finger missing from the press is shown once, with both of its notes.
    EXPECT_EQ(shown[4], (ShownIssue{IssueLevel::Warning, "missing-finger", {1, 2}, 960}));
    IssueCounts counts = countIssues(shown, built.issues);
    EXPECT_EQ(counts.errors, 1);
    // These are octave-shift, unknown-register, reduced and missing-finger.
    EXPECT_EQ(counts.warnings, 4);
    EXPECT_EQ(counts.validationErrors, 0);  // the arrangement's error does not block exporting
}

}  // namespace
}  // namespace plivora
