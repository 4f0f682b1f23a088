/*
 * Checks that a finger holding one button down is not given a second one. The first tests hand
 * freeHeldFingers a row of events and a matching choice table, which it corrects in place. The
 * last one arranges a whole piece with sustained notes and looks for conflicts in the exported
 * player document, so it covers the same rule from end to end.
 */
#include <gtest/gtest.h>

#include "arrange/arranger.h"
#include "arrange/held_fingers.h"
#include "player/player_document.h"

namespace plivora {
namespace {

// Builds one onset: all its presses start at tick, and each pair gives a button and the tick at
// which it is released. A locked finger applies to every press of the event.
FingeringEvent event(Tick tick, std::vector<std::pair<int, Tick>> buttonsAndEnds,
                     std::optional<int> locked = std::nullopt) {
    FingeringEvent e{tick, {}};
    for (auto [button, end] : buttonsAndEnds) {
        EventPress p;
        p.at.button = button;
        p.tick = tick;
        p.end = end;
        p.lockedFinger = locked;
        e.presses.push_back(p);
    }
    return e;
}

TEST(HeldFingers, AFingerStillHoldingAButtonIsNotTakenAgain) {
    const std::vector<int> fingers{1, 2, 3, 4, 5};
    // a whole note held by finger 3 while quarter notes move above it
    std::vector<FingeringEvent> events{event(0, {{10, 3840}}), event(960, {{11, 1920}}), event(1920, {{12, 2880}}),
                                       event(3840, {{13, 4800}})};
    // Row i belongs to event i, with one button and finger per press. Finger 3 is planned at 1920
    // although it holds button 10 until 3840, which is the conflict to be solved.
    ChoiceTable choices{std::vector<std::vector<PressChoice>>{{{10, 3}}, {{11, 4}}, {{12, 3}}, {{13, 3}}}};
    freeHeldFingers(events, fingers, choices);
    EXPECT_EQ(choices[1][0].finger, 4);
    // Finger 4 is a candidate here because button 11 ends at 1920, exactly when this press starts.
    EXPECT_EQ(choices[2][0].finger, 2);  // the nearest free finger; of 2 and 4 the first
    EXPECT_EQ(choices[3][0].finger, 3);  // the held note has ended: finger 3 is free again
}

TEST(HeldFingers, LockedFingersAndRepressedButtonsStay) {
    const std::vector<int> fingers{1, 2, 3, 4, 5};
    // Button 10 is down from 0 to 3840, so both later presses fall within the time finger 3 is
    // holding it.
    std::vector<FingeringEvent> events{event(0, {{10, 3840}}), event(960, {{11, 1920}}, 3), event(1920, {{10, 2880}})};
    ChoiceTable choices{std::vector<std::vector<PressChoice>>{{{10, 3}}, {{11, 3}}, {{10, 3}}}};
    freeHeldFingers(events, fingers, choices);
    EXPECT_EQ(choices[1][0].finger, 3);  // the user's lock
    EXPECT_EQ(choices[2][0].finger, 3);  // the same button again: not another button
}

TEST(HeldFingers, ArrangedSustainedNotesExportWithoutConflicts) {
    Project p;
    p.instrument = builtInInstrument(kButtonAccordionB);
    p.tempo = std::vector<TempoPoint>{{0, 120}};
    p.timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    p.expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
    std::vector<Note> notes;
    auto add = [&](Tick tick, Tick dur, int pitch) {
        Note n;
        n.id = static_cast<int>(notes.size()) + 1;
        n.tick = tick;
        n.dur = dur;
        n.pitch = pitch;
        // The preset hand keeps the whole texture on the right keyboard, where the held note and
        // the line compete for the same five fingers.
        n.hand = Hand::R;
        notes.push_back(n);
    };
    for (int bar = 0; bar < 8; ++bar) {
        Tick start = bar * 3840;
        add(start, 3840, 67);  // a held inner voice
        const int line[] = {72, 74, 76, 79, 77, 76, 74, 72};
        // Each note lasts 600 ticks but the next comes after 480, so two line notes overlap by 120
        // ticks on top of the held 67. Adding bar to the index starts each of the eight bars at
        // another place in the line.
        for (int k = 0; k < 8; ++k) add(start + k * 480, 600, line[(k + bar) % 8]);  // overlapping legato
    }
    p.notes = NoteList(notes);
    Project arranged = arrange(p);
    // Other kinds of issue are let through; only the finger conflict counts. The loop reads a data
    // member of the returned document directly, which keeps that temporary alive until the loop
    // ends.
    for (const PlayerIssue& issue : buildPlayerDocument(arranged).issues)
        EXPECT_NE(issue.code, "finger-conflict") << "event " << issue.eventId.value_or(0);
}

}  // namespace
}  // namespace plivora
