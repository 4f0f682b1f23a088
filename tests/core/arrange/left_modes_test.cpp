/*
 * Checks how the left hand's mode is chosen bar by bar between "ready" (Stradella) and "selective"
 * (free bass), and how the user's edits change that list. Most tests build left-hand notes,
 * arrange the project and compare its leftMode, a list of changes in which a mode lasts until the
 * next entry. The bar arithmetic underneath is checked first, against the plain functions in
 * project/bars. The edit tests then switch single bars or the whole system on an arranged project.
 */
#include <gtest/gtest.h>

#include "arrange/arranger.h"
#include "arrange/bar_index.h"
#include "arrange/left_modes.h"
#include "core/arrange/generated_projects.h"
#include "core/edit/value_edits.h"
#include "instrument/generators.h"
#include "project/bars.h"

namespace plivora {
namespace {

using testing::kBar;
using testing::kQuarter;
using testing::PieceBuilder;

TEST(BarIndex, AgreesWithTheBarArithmetic) {
    // The third map's last change lies at 2880 + 5760 + 960 = 9600, which is 960 ticks into the
    // third 6/8 bar. In the fourth, 3360 is the length of one 7/8 bar, seven eighths of 480 ticks.
    const std::vector<std::vector<TimeSignature>> maps{
        {},
        {{0, 4, 4}},
        {{0, 3, 4}, {2880, 6, 8}, {2880 + 2 * 2880 + 960, 2, 2}},  // a change in the middle of a bar
        {{0, 5, 8}, {0, 7, 8}, {3360, 4, 4}},                      // two at one tick
        {{960, 3, 4}},                                             // none at tick 0
    };
    for (const auto& map : maps) {
        BarIndex bars(kPpq, map);
        // A step of 117 does not divide the bar lengths, so the probes land at shifting places
        // within the bars. ASSERT stops at the first wrong tick instead of reporting hundreds.
        for (Tick t = 0; t < 40000; t += 117) ASSERT_EQ(bars.barOf(t), barBeatOf(t, kPpq, map).bar) << t;
        for (Tick bar = 1; bar < 30; ++bar) ASSERT_EQ(bars.barStart(bar), barStartTick(bar, kPpq, map)) << bar;
    }
}

// Left-hand notes only, for the mode choice.
Note& left(PieceBuilder& b, Tick tick, Tick dur, int pitch) {
    Note& n = b.add(tick, dur, pitch);
    // With the hand already decided, the choice of hands cannot move the note, and the test
    // depends on the mode choice alone.
    n.hand = Hand::L;
    return n;
}

// A bar of four beats on a Stradella bass and chord.
void stradellaBar(PieceBuilder& b, int bar) {
    // Beats 1 and 3 get the bass 36, beats 2 and 4 the chord note 55.
    for (int k = 0; k < 4; ++k) left(b, bar * kBar + k * kQuarter, kQuarter, k % 2 ? 55 : 36);
}

// A bar of minor seconds, which only free bass plays whole.
void secondsBar(PieceBuilder& b, int bar, Tick dur = kQuarter) {
    // The pairs climb by a semitone per beat: 45 and 46, then 46 and 47, up to 48 and 49.
    for (int k = 0; k < 4; ++k) {
        left(b, bar * kBar + k * kQuarter, dur, 45 + k);
        left(b, bar * kBar + k * kQuarter, dur, 46 + k);
    }
}

std::vector<LeftModeChange> modesOf(const Project& p) { return arrange(p).leftMode.get(); }

TEST(ChooseLeftModes, AutoSwitchesBarsThatOnlyFreeBassPlaysWhole) {
    PieceBuilder b(kButtonAccordionB);
    stradellaBar(b, 0);
    secondsBar(b, 1);
    stradellaBar(b, 2);
    secondsBar(b, 3);
    // The second of two free-bass bars in a row adds no entry to the expected list, because the
    // mode has not changed.
    secondsBar(b, 4);
    EXPECT_EQ(
        modesOf(b.build()),
        (std::vector<LeftModeChange>{{0, "ready"}, {kBar, "selective"}, {2 * kBar, "ready"}, {3 * kBar, "selective"}}));
}

TEST(ChooseLeftModes, ThickTextureLockedNotesAndOtherSystemsStayAsTheyAre) {
    struct Case {
        const char* what;
        std::function<void(PieceBuilder&)> fill;
        bool free;  // bar 2 switches to free bass
    };
    const Case cases[] = {
        {"four simultaneous notes",
         [](PieceBuilder& b) {
             // One note more than the three that still switch in the held-note case below.
             for (int p : {45, 46, 47, 48}) left(b, kBar, kQuarter, p);
         },
         false},
        {"a locked note in the group",
         [](PieceBuilder& b) {
             left(b, kBar, kQuarter, 45).assignment = Assignment{"L-r 2-c 8", std::nullopt, true};
             left(b, kBar, kQuarter, 46);
         },
         false},
        {"a note the free bass lacks",
         [](PieceBuilder& b) {
             // Going over to free bass would gain nothing here, so the bar keeps its mode.
             for (int p : {20, 21}) left(b, kBar, kQuarter, p);
         },
         false},
        {"one held note from bar 1 plus two",
         [](PieceBuilder& b) {
             // The held note counts in bar 2 as well: 1 + 2 = 3 notes sound together, which still
             // allows the switch. With two held notes in the next case it is 2 + 2 = 4, and the
             // bar stays.
             left(b, 0, 2 * kBar, 40);
             for (int p : {45, 46}) left(b, kBar, kQuarter, p);
         },
         true},
        {"two held notes from bar 1 plus two",
         [](PieceBuilder& b) {
             for (int p : {40, 43}) left(b, 0, 2 * kBar, p);
             for (int p : {45, 46}) left(b, kBar, kQuarter, p);
         },
         false},
        {"four notes held into the bar before a single dyad later",
         [](PieceBuilder& b) {
             // These notes end at kBar + 10, long before the dyad on beat 3. They still sound when
             // bar 2 begins, and that is enough to keep the bar from switching although the dyad
             // alone would allow it.
             for (int p : {36, 40, 43, 48}) left(b, kBar - kQuarter, kQuarter + 10, p);
             for (int p : {45, 46}) left(b, kBar + 2 * kQuarter, kQuarter, p);
         },
         false},
    };
    for (const Case& c : cases) {
        PieceBuilder b(kButtonAccordionB);
        left(b, 0, kQuarter, 36);
        c.fill(b);
        auto modes = modesOf(b.build());
        // Looks for a change exactly at the start of bar 2; a switch at another tick does not
        // count.
        bool free = std::find(modes.begin(), modes.end(), LeftModeChange{kBar, "selective"}) != modes.end();
        EXPECT_EQ(free, c.free) << c.what;
    }
}

TEST(ChooseLeftModes, SystemsAndInstrumentsWithOneMode) {
    PieceBuilder b(kPianoAccordion);
    secondsBar(b, 1);
    Project p = b.build();
    p.leftSystem = LeftSystem::Ready;
    EXPECT_EQ(modesOf(p), (std::vector<LeftModeChange>{{0, "ready"}}));
    p.leftSystem = LeftSystem::Free;
    EXPECT_EQ(modesOf(p), (std::vector<LeftModeChange>{{0, "selective"}}));
    p.leftSystem = LeftSystem::Manual;
    EXPECT_EQ(modesOf(p), (std::vector<LeftModeChange>{{0, "ready"}, {kBar, "selective"}}));  // empty: as "auto"
    // A list that is not empty is kept as it stands under Manual, even its change at bar 6, far
    // behind the last note.
    p.leftMode = std::vector<LeftModeChange>{{0, "selective"}, {5 * kBar, "ready"}};
    EXPECT_EQ(modesOf(p), p.leftMode.get());

    // A left hand with one mode has nothing to choose.
    auto instrument = std::make_shared<Instrument>(*p.instrument);
    StradellaLayout layout = stradellaKeyboard(pianoStradellaParams());
    // The buttons and sounds must come from the same layout, as the single mode describes what
    // these very buttons play. The instrument is a copy, so the one p pointed to before stays
    // unchanged.
    instrument->leftHand = Keyboard(KeyboardKind::Converter, {1, 2, 3, 4, 5}, std::nullopt, layout.buttons,
                                    {Mode("ready", {}, layout.sounds)});
    p.instrument = instrument;
    p.leftSystem = LeftSystem::Auto;
    // The manual list from above has to go, or the empty result below would say nothing about the
    // choice.
    p.leftMode = std::vector<LeftModeChange>{};
    Project arranged = arrange(p);
    EXPECT_TRUE(arranged.leftMode.empty());
    // Having no mode to choose must not stop the notes from getting buttons.
    EXPECT_EQ(arranged.notes[0].assignment.has_value(), true);
}

TEST(LeftModeEdits, SwitchingABarMakesTheSystemManual) {
    PieceBuilder b(kButtonAccordionB);
    stradellaBar(b, 0);
    stradellaBar(b, 1);  // the notes end in bar 2
    Project p = arrange(b.build());

    // Bars count from 1, so bar 3 starts at 2 * kBar. It lies behind the last note and can be
    // switched all the same.
    Project third = testing::switchBarMode(p, 3);
    EXPECT_EQ(third.leftSystem, LeftSystem::Manual);
    EXPECT_EQ(third.leftMode.get(), (std::vector<LeftModeChange>{{0, "ready"}, {2 * kBar, "selective"}}));
    // Only bar 1 flips. Bar 2 had inherited "ready" from it and now needs an entry of its own to
    // stay as it was.
    Project first = testing::switchBarMode(third, 1);
    EXPECT_EQ(first.leftMode.get(),
              (std::vector<LeftModeChange>{{0, "selective"}, {kBar, "ready"}, {2 * kBar, "selective"}}));
    // Flipping both bars back leaves one entry: changes that repeat the mode before them are
    // removed.
    Project back = testing::switchBarMode(testing::switchBarMode(first, 1), 3);
    EXPECT_EQ(back.leftMode.get(), (std::vector<LeftModeChange>{{0, "ready"}}));

    // Changes that do not sit on bar starts count from the next bar start on.
    Project odd = p;
    odd.leftMode = std::vector<LeftModeChange>{{0, "ready"}, {kBar + 10, "selective"}};
    // Bar 2 counts as "ready" since that is the mode at its start; the change ten ticks later
    // first shows at bar 3.
    EXPECT_EQ(testing::switchBarMode(odd, 1).leftMode.get(),
              (std::vector<LeftModeChange>{{0, "selective"}, {kBar, "ready"}, {2 * kBar, "selective"}}));

    // Choosing a system empties the bar-by-bar modes, except for "manual".
    EXPECT_EQ(testing::setLeftSystem(first, LeftSystem::Manual).leftMode.get(), first.leftMode.get());
    auto held = std::make_shared<const Project>(first);
    // This overload takes and returns a shared project, while the testing one works on plain
    // values. The project is arranged again, so the emptied list comes back with the one mode of
    // the Ready system.
    EXPECT_EQ(plivora::setLeftSystem(held, LeftSystem::Ready)->leftMode.get(),
              (std::vector<LeftModeChange>{{0, "ready"}}));
    Project automatic = testing::setLeftSystem(first, LeftSystem::Auto);
    EXPECT_EQ(automatic.leftSystem, LeftSystem::Auto);
    EXPECT_EQ(automatic.leftMode.get(), (std::vector<LeftModeChange>{{0, "ready"}}));
}

}  // namespace
}  // namespace plivora
