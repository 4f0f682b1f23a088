/*
 * Checks how fingers are chosen, at three depths. The first tests build a piece with PieceBuilder,
 * run it through arrange() and read the fingers, buttons and issues off the resulting notes. The
 * OptimiseFingering tests skip the arranger and hand optimiseFingering events made by press() or
 * randomEvent(), so button positions and costs can be set freely. The random tests compare two
 * ways of running the same search, pruned against exhaustive and resumed against fresh, and demand
 * equal choices. The last test looks at the SearchMemo records that resuming relies on.
 */
#include <gtest/gtest.h>

#include <limits>

#include "arrange/arranger.h"
#include "arrange/fingering_search.h"
#include "arrange/fingering_weights.h"
#include "arrange/search_memo.h"
#include "core/arrange/generated_projects.h"
#include "core/arrange/work_notes.h"

namespace plivora {
namespace {

using testing::kQuarter;
using testing::PieceBuilder;

// One entry per note in the order of the project's notes, with 0 for a note that has no assignment
// or an assignment without a finger, so indices line up with the order of the add() calls.
std::vector<int> fingersOf(const Project& p) {
    std::vector<int> out;
    for (const Note& n : p.notes) out.push_back(n.assignment && n.assignment->finger ? *n.assignment->finger : 0);
    return out;
}

TEST(Fingering, WeightsFollowTheKeyboardAndThePreferences) {
    auto b = builtInInstrument(kButtonAccordionB);
    auto c = builtInInstrument(kButtonAccordionC);
    auto piano = builtInInstrument(kPianoAccordion);
    // The sign tells the two button systems apart: with the same size of step, the right-hand rows
    // of B and C lean opposite ways.
    EXPECT_DOUBLE_EQ(rowSpan(b->rightHand), 0.5);
    EXPECT_DOUBLE_EQ(rowSpan(c->rightHand), -0.5);
    EXPECT_DOUBLE_EQ(rowSpan(b->leftHand), 0.5);

    ResolvedFingering defaults;
    FingeringWeights chromatic = fingeringWeights(b->rightHand, defaults);
    EXPECT_EQ(chromatic.thumb, 2.5);
    EXPECT_EQ(chromatic.thumbOnRareRow, 100);
    EXPECT_EQ(chromatic.home, 3);
    EXPECT_EQ(chromatic.leapToLowerFinger, 40);
    EXPECT_EQ(chromatic.melodicStretch, 4);
    // The values go in by position. Each preference has its own enum type, so a swapped pair fails
    // to compile instead of testing the wrong setting.
    ResolvedFingering loose{ThumbPreference::Free,  AuxRowsPreference::WhenHelpful, RowFingersPreference::Prefer,
                            FifthPreference::Avoid, RepeatedNotesPreference::Same,  RepeatedBassesPreference::Change,
                            WrittenPreference::Auto};
    FingeringWeights free = fingeringWeights(c->rightHand, loose);
    EXPECT_EQ(free.thumb, 0.4);
    EXPECT_EQ(free.thumbOnRareRow, 3);
    EXPECT_EQ(free.home, 1.2);
    EXPECT_EQ(free.weakOf(5), 1.5);
    // Repeated notes and repeated basses are separate settings: Same removes the cost of repeating
    // a finger on a note, while Change in the same set still charges 10 on the Stradella.
    EXPECT_EQ(free.repeatNote, 0);
    EXPECT_EQ(free.repeatStradella, 10);
    EXPECT_EQ(free.auxRows, 1.2);
    // The same preferences as for the C system above, so differences come from the keyboard: the
    // thumb stays at 0.4, but the home weight falls from 1.2 to 0.
    FingeringWeights keys = fingeringWeights(piano->rightHand, loose);
    EXPECT_EQ(keys.thumb, 0.4);
    EXPECT_EQ(keys.thumbOnBlack, 8);
    EXPECT_EQ(keys.crossingWithoutThumb, 40);
    EXPECT_EQ(keys.home, 0);
    EXPECT_EQ(keys.span, 1);
    // The left hand under the default preferences: compared with the B system's right hand, the
    // thumb rises from 2.5 to 100 and the melodic stretch drops from 4 to 0, while home stays at
    // 3.
    FingeringWeights converter = fingeringWeights(piano->leftHand, defaults);
    EXPECT_EQ(converter.thumb, 100);
    EXPECT_EQ(converter.home, 3);
    EXPECT_EQ(converter.span, 0.5);
    EXPECT_EQ(converter.melodicStretch, 0);
}

// Takes the project by value, so setting the preferences leaves the caller's project as it was.
Project withPreferences(Project p, FingeringPreferences prefs) {
    p.fingering = prefs;
    return arrange(p);
}

TEST(Fingering, RepeatedNotesChangeFingersOrKeepOne) {
    PieceBuilder b(kButtonAccordionB);
    for (int k = 0; k < 8; ++k) b.add(k * kQuarter, kQuarter, 72);
    FingeringPreferences change;
    FingeringPreferences same;
    same.repeatedNotes = RepeatedNotesPreference::Same;
    auto changing = fingersOf(withPreferences(b.build(), change));
    auto keeping = fingersOf(withPreferences(b.build(), same));
    // Change is checked between neighbours only, so a finger may come back after one note in
    // between; Same is checked against the first note, so one finger must serve all eight.
    for (std::size_t k = 1; k < 8; ++k) EXPECT_NE(changing[k], changing[k - 1]) << k;
    for (std::size_t k = 1; k < 8; ++k) EXPECT_EQ(keeping[k], keeping[0]) << k;
    EXPECT_EQ(keeping[0], 2);  // the home finger of row 3
}

// The bass 36 takes finger 3. The other three pitches form one C major chord, so the expected list
// repeats finger 2 for them rather than giving each note its own finger.
TEST(Fingering, BassAndChordOfOneColumnTakeThreeAndTwo) {
    for (std::string_view id : {kButtonAccordionB, kPianoAccordion}) {
        PieceBuilder b(id);
        // add() returns a reference into the builder's vector, and a later add() may reallocate
        // it, so the hand is set at once and the reference is not kept.
        for (int p : {36, 52, 55, 60}) b.add(0, kQuarter, p).hand = Hand::L;
        Project arranged = arrange(b.build());
        EXPECT_EQ(fingersOf(arranged), (std::vector<int>{3, 2, 2, 2})) << id;
        EXPECT_TRUE(arranged.issues.empty());
    }
}

TEST(Fingering, WrittenFingersWhenTheyAreCheapEnough) {
    // B system, 41 + 3 × 6 = 59 on row 1 (home finger 4); written finger 2.
    struct Case {
        int pitch;
        // The finger given with the note, stored in Note::fingering; the finger the arranger
        // should end up with is the last field.
        int written;
        WrittenPreference preference;
        int finger;
    };
    // The first two cases differ only in the preference: File follows the written 2, Auto goes
    // back to the home finger 4. The 5.5 in the third is the thumb weight 2.5 plus the home weight
    // 3.
    const Case cases[] = {
        {59, 2, WrittenPreference::File, 2},
        {59, 2, WrittenPreference::Auto, 4},
        {59, 1, WrittenPreference::File, 1},  // thumb and home: 5.5, against 6 for another finger
        {58, 1, WrittenPreference::File, 3},  // on row 2 the thumb costs 100 more; home finger 3
    };
    for (const Case& c : cases) {
        PieceBuilder b(kButtonAccordionB);
        Note& n = b.add(0, kQuarter, c.pitch);
        n.fingering = c.written;
        n.hand = Hand::R;
        FingeringPreferences prefs;
        prefs.written = c.preference;
        EXPECT_EQ(fingersOf(withPreferences(b.build(), prefs))[0], c.finger) << c.pitch << " " << c.written;
    }
}

TEST(Fingering, LockedButtonsAndFingersStay) {
    PieceBuilder b(kButtonAccordionB);
    b.add(0, kQuarter, 41).assignment = Assignment{"R-r 4-c 1", 5, true};  // the auxiliary copy, the fifth finger
    // Locked without a finger: the button must stay, and the arranger still has to supply a
    // finger.
    b.add(kQuarter, kQuarter, 60).assignment = Assignment{"R-r 2-c 7", std::nullopt, true};
    b.add(2 * kQuarter, kQuarter, 64).assignment = Assignment{"R-r 3-c 8", 3, true};
    b.add(2 * kQuarter, kQuarter, 67).assignment = Assignment{"R-r 3-c 9", 3, true};
    Project arranged = arrange(b.build());
    EXPECT_EQ(arranged.notes[0].assignment, (Assignment{"R-r 4-c 1", 5, true}));
    EXPECT_EQ(arranged.notes[1].assignment->button, "R-r 2-c 7");
    EXPECT_TRUE(arranged.notes[1].assignment->finger.has_value());
    EXPECT_TRUE(arranged.notes[1].assignment->locked);
    // Two locks claim finger 3 in one event: both buttons stay, one finger moves.
    EXPECT_EQ(arranged.notes[2].assignment->button, "R-r 3-c 8");
    EXPECT_EQ(arranged.notes[3].assignment->button, "R-r 3-c 9");
    EXPECT_NE(arranged.notes[2].assignment->finger, arranged.notes[3].assignment->finger);
    // Which of the two notes keeps finger 3 is left open; the test only asks that one of them
    // does.
    EXPECT_TRUE(arranged.notes[2].assignment->finger == 3 || arranged.notes[3].assignment->finger == 3);
}

TEST(Fingering, TooManyNotesCountsEachHeldButtonOnce) {
    {
        // Five held and a sixth starting.
        PieceBuilder b(kPianoAccordion);
        for (int p : {60, 62, 64, 65, 67}) b.add(0, 4 * kQuarter, p);
        b.add(kQuarter, kQuarter, 72);
        Project arranged = arrange(b.build());
        // The issue names the note by its id, which the builder counts from 1, so id 6 is
        // notes[5]. That note is reported and still gets an assignment.
        EXPECT_EQ(arranged.issues.get(), (std::vector<Issue>{{"too-many-notes", IssueLevel::Error, {6}}}));
        EXPECT_TRUE(arranged.notes[5].assignment.has_value());
    }
    {
        // Two voices hold one key in unison: one finger, so four more fit.
        PieceBuilder b(kPianoAccordion);
        b.add(0, 4 * kQuarter, 60);
        // Starts at 480 while the first 60 sounds until 3840. When the four others begin at 960,
        // six notes are sounding on five keys, which five fingers can hold.
        b.add(kQuarter / 2, 4 * kQuarter, 60);
        for (int p : {62, 64, 65, 67}) b.add(kQuarter, kQuarter, p);
        Project arranged = arrange(b.build());
        EXPECT_TRUE(arranged.issues.empty());
    }
}

// A press at y with options at the given (y, cost) pairs; button numbers are
// made up, the search only compares them.
EventPress press(int button, double y, Tick tick, std::vector<std::pair<double, double>> options = {}) {
    EventPress p;
    p.at.button = button;
    p.at.y = y;
    p.pitch = 60;
    p.tick = tick;
    p.end = tick + kQuarter;
    int n = 0;
    for (auto [oy, cost] : options) {
        PressButton o;
        o.button = n == 0 ? button : button + 100 * n;
        o.y = oy;
        o.cost = cost;
        p.options.push_back(o);
        ++n;
    }
    return p;
}

TEST(OptimiseFingering, MovesAPressToACheaperDuplicate) {
    FingeringWeights w;
    std::vector<int> fingers{1, 2, 3, 4, 5};
    // The second press can stay on button 2, 8 away from the first press at no extra cost, or use
    // copy 102, only 0.5 away for a cost of 3.
    std::vector<FingeringEvent> events{{0, {press(1, 0, 0)}}, {kQuarter, {press(2, 8, kQuarter, {{8, 0}, {0.5, 3}})}}};
    EXPECT_EQ(optimiseFingering(events, fingers, w)[1][0].button, 102);
    // At 20 the copy costs more than the movement it saves, so the press goes back to its own
    // button.
    events[1].presses[0].options[1].cost = 20;
    EXPECT_EQ(optimiseFingering(events, fingers, w)[1][0].button, 2);
    EXPECT_TRUE(optimiseFingering({}, fingers, w).empty());
}

TEST(OptimiseFingering, BeyondSixHundredStatesThePressesKeepTheirButtons) {
    FingeringWeights w;
    std::vector<int> fingers{1, 2, 3, 4, 5};
    // Every press has a cheaper copy: its own button costs 3, the copy 0.1 further on costs
    // nothing. A press that keeps its own button therefore shows that the button choices were not
    // searched.
    auto event = [](std::size_t presses) {
        FingeringEvent e{0, {}};
        for (std::size_t k = 0; k < presses; ++k) {
            double y = 2.0 * static_cast<double>(k);
            e.presses.push_back(press(static_cast<int>(k + 1), y, 0, {{y, 3}, {y + 0.1, 0}}));
        }
        return e;
    };
    // Two presses: 4 button choices x 20 finger choices; the free copies win.
    auto free = optimiseFingering({event(2)}, fingers, w);
    // Two presses on five fingers give 5 × 4 = 20 finger choices and 2 × 2 button choices, 80
    // states in all, well under the cap. The copies are numbered 101 and 102.
    for (const PressChoice& c : free[0]) EXPECT_GT(c.button, 100);
    // Five presses: 32 x 120 states exceed the cap; the buttons stay.
    auto capped = optimiseFingering({event(5)}, fingers, w)[0];
    ASSERT_EQ(capped.size(), 5u);
    // With five presses there are 2^5 = 32 button choices and 5! = 120 finger orders, 3840 states,
    // so each press stays on its own button although the copy is cheaper by 3.
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(capped[k].button, static_cast<int>(k + 1));
    // Distinct fingers, ascending with y on a keyboard whose fingers rise with y.
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(capped[k].finger, static_cast<int>(k + 1));
}

TEST(OptimiseFingering, MorePressesThanFingersShareTheLastFinger) {
    FingeringWeights w;
    FingeringEvent e{0, {}};
    for (int k = 0; k < 7; ++k) e.presses.push_back(press(k + 1, 2.0 * k, 0));
    auto choices = optimiseFingering({e}, {1, 2, 3, 4, 5}, w)[0];
    ASSERT_EQ(choices.size(), 7u);
    // Presses 0 to 4 use up the five fingers; presses 5 and 6 must still get a choice, and take
    // the finger of press 4.
    EXPECT_EQ(choices[5].finger, choices[4].finger);
    EXPECT_EQ(choices[6].finger, choices[4].finger);
}

// A random hand of every kind: single presses and chords, Stradella costs,
// home rows, locked and written fingers, duplicate buttons.
FingeringEvent randomEvent(testing::Lcg& rng, Tick tick, bool stradella) {
    FingeringEvent event{tick, {}};
    int presses = rng.chance(70) ? 1 : rng.between(2, 5);
    for (int k = 0; k < presses; ++k) {
        EventPress p = press(rng.between(1, 30), rng.between(0, 40) / 2.0, tick);
        p.at.x = rng.between(0, 4);
        p.at.row = rng.between(1, 6);
        p.pitch = rng.between(30, 90);
        // Presses last 120 to 960 ticks, while randomEvents() spaces onsets 120 to 840 apart, so
        // some are still held when the next event starts.
        p.end = tick + rng.between(1, 8) * 120;
        if (stradella) p.at.fingerCosts = stradellaFingerCosts(rng.chance(50) ? Role::Bass : Role::Major);
        if (rng.chance(20)) p.at.home = rng.between(1, 5);
        if (rng.chance(10)) p.lockedFinger = rng.between(1, 5);
        if (rng.chance(10)) p.written = rng.between(1, 5);
        if (rng.chance(30)) {
            // Both options are copied from p.at after its home finger and finger costs are set, so
            // the duplicate differs only in button, y and cost. Adding 100 keeps its number clear
            // of the drawn buttons 1 to 30.
            PressButton own = p.at;
            PressButton other = p.at;
            other.button += 100;
            other.y += rng.between(-6, 6) / 2.0;
            other.cost = 3;
            p.options = {own, other};
        }
        event.presses.push_back(p);
    }
    std::stable_sort(event.presses.begin(), event.presses.end(),
                     [](const EventPress& a, const EventPress& c) { return a.at.y < c.at.y; });
    return event;
}

std::vector<FingeringEvent> randomEvents(testing::Lcg& rng, std::size_t count, bool stradella) {
    std::vector<FingeringEvent> events;
    Tick tick = 0;
    for (std::size_t e = 0; e < count; ++e) {
        // The gap is at least 120 ticks, so ticks strictly rise and the insertion test has room
        // for an onset one tick after another.
        tick += rng.between(0, 3) * 240 + 120;
        events.push_back(randomEvent(rng, tick, stradella));
    }
    return events;
}

// The order matters: the random tests pick a set by round % 3 and turn on Stradella costs when
// that is 1, so the left-hand weights must stay second.
std::vector<FingeringWeights> weightSets() {
    auto b = builtInInstrument(kButtonAccordionB);
    return {fingeringWeights(b->rightHand, {}), fingeringWeights(b->leftHand, {}),
            fingeringWeights(builtInInstrument(kPianoAccordion)->rightHand, {})};
}

// The pruned search must choose exactly what visiting every predecessor
// chooses.
TEST(OptimiseFingering, PruningChangesNoChoice) {
    testing::Lcg rng(7);
    const std::vector<FingeringWeights> weights = weightSets();
    for (int round = 0; round < 30; ++round) {
        const FingeringWeights& w = weights[static_cast<std::size_t>(round % 3)];
        std::vector<FingeringEvent> events = randomEvents(rng, 40, round % 3 == 1);
        // The final true asks for the search that visits every predecessor. Thirty rounds give
        // each weight set ten random hands.
        EXPECT_EQ(optimiseFingering(events, {1, 2, 3, 4, 5}, w), optimiseFingering(events, {1, 2, 3, 4, 5}, w, true))
            << round;
    }
}

// Local edits of a long hand, one after another: the search resumed from the
// last run's memo must choose exactly what a search from the start chooses,
// and must keep most of that memo.
TEST(OptimiseFingering, ResumingChangesNoChoice) {
    testing::Lcg rng(19);
    const std::vector<FingeringWeights> weights = weightSets();
    const std::vector<int> fingers{1, 2, 3, 4, 5};
    int resumedLocally = 0;
    int wide = 0;  // records whose totals need 64 bits: locked fingers struck while held
    for (int round = 0; round < 12; ++round) {
        const FingeringWeights& w = weights[static_cast<std::size_t>(round % 3)];
        const bool stradella = round % 3 == 1;
        std::vector<FingeringEvent> events = randomEvents(rng, 250, stradella);
        FingeringRun run = optimiseFingering(events, fingers, w, nullptr);
        for (int edit = 0; edit < 12; ++edit) {
            std::size_t at = static_cast<std::size_t>(rng.between(0, static_cast<int>(events.size()) - 1));
            Tick tick = events[at].tick;
            switch (edit % 4) {
                case 0:  // a chord or note changed in place
                    events[at] = randomEvent(rng, tick, stradella);
                    break;
                case 1:  // a new onset between two others
                    // Skipped after the last event, or when the next onset is already one tick
                    // later, since ticks must keep rising. The hand is then searched again
                    // unchanged.
                    if (at + 1 < events.size() && events[at + 1].tick > tick + 1)
                        events.insert(events.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                      randomEvent(rng, tick + 1, stradella));
                    break;
                case 2:  // an onset deleted
                    // Only three of a round's twelve edits delete, so the 250 events never run out
                    // and the random index stays valid.
                    events.erase(events.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                default:  // the first or the last onset changed
                    // Edits 3 and 11 change the first onset, edit 7 the last.
                    std::size_t end = edit % 8 == 3 ? 0 : events.size() - 1;
                    events[end] = randomEvent(rng, events[end].tick, stradella);
            }
            // The old memo is passed as a raw pointer and compared again below, so run is replaced
            // only at the end of the loop body. Each edit then resumes from the result of the one
            // before.
            FingeringRun resumed = optimiseFingering(events, fingers, w, run.memo.get());
            ASSERT_EQ(resumed.choices.nested(), optimiseFingering(events, fingers, w)) << round << " edit " << edit;
            ASSERT_EQ(resumed.memo->size(), events.size());
            // Counts runs that share more than half of their chunks; doubling the shared count
            // avoids rounding in a division. 3 of 5 counts, 2 of 4 does not.
            if (resumed.memo->sharedChunks(*run.memo) * 2 > resumed.memo->chunkCount()) ++resumedLocally;
            for (std::size_t e = 0; e < resumed.memo->size(); ++e)
                wide += (*resumed.memo)[e].wideTotals.empty() ? 0 : 1;
            run = std::move(resumed);
        }
    }
    // Most edits leave most of the memo shared; a change at the start may
    // ripple through the whole hand.
    EXPECT_GT(resumedLocally, 100);
    // Makes sure the random hands reached the 64-bit totals at all; otherwise the comparisons
    // above would say nothing about them.
    EXPECT_GT(wide, 0);

    // A run with other weights or fingers starts over.
    std::vector<FingeringEvent> events = randomEvents(rng, 50, false);
    FingeringRun first = optimiseFingering(events, fingers, weights[0], nullptr);
    // The events and fingers are the same as in the first run, so only the changed weights can be
    // the reason that no chunk is shared.
    FingeringRun other = optimiseFingering(events, fingers, weights[2], first.memo.get());
    EXPECT_EQ(other.choices.nested(), optimiseFingering(events, fingers, weights[2]));
    EXPECT_EQ(other.memo->sharedChunks(*first.memo), 0u);
}

// Totals kept in 32 bits where they fit and in 64 where not: either way a
// record holds exactly what the search computed, also once copied.
TEST(SearchMemo, TotalsKeepTheirExactValues) {
    const std::vector<std::uint64_t> key{1, 2};
    const std::vector<SearchCost> small{0, 7};
    // 5 << 32 has nothing but zeros in its low 32 bits, so a total cut to 32 bits would read as 0
    // and be caught.
    const std::vector<SearchCost> large{0, SearchCost{5} << 32};
    SearchMemo::Builder first(FingeringWeights{}, {1, 2, 3}, nullptr);
    first.add(key, EventShape{false, 2, 1}, small, {});
    first.add(key, EventShape{false, 2, 1}, large, std::vector<std::uint16_t>{0, 0});
    auto memo = first.finish();
    EXPECT_TRUE((*memo)[0].holds(small));
    EXPECT_FALSE((*memo)[0].holds(large));
    EXPECT_TRUE((*memo)[1].holds(large));
    EXPECT_EQ((*memo)[1].total(1), SearchCost{5} << 32);

    SearchMemo::Builder second(FingeringWeights{}, {1, 2, 3}, nullptr);
    second.add(key, EventShape{false, 2, 1}, small, {});
    // Brings over the record with the large totals. It lands behind the small one just added, so
    // the new memo mixes both widths, and each record must still answer for its own totals.
    second.copy(*memo, 1, 2);
    auto copied = second.finish();
    EXPECT_TRUE((*copied)[0].holds(small));
    EXPECT_TRUE((*copied)[1].holds(large));
    EXPECT_FALSE((*copied)[1].holds(small));
}

}  // namespace
}  // namespace plivora
