/*
 * Checks tempoWithFermatas, which lays fermatas over a list of tempo events: the tempo halves for
 * the length of a fermata and returns at its end. The first test pins the rule on small
 * hand-worked lists. The second feeds random overlapping input to it and to a plain step-by-step
 * version kept here, and compares the two entry by entry. The last checks size, the lower tempo
 * limit and the tempo restored at the end for a very deep nesting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "import/notated/fermata_tempo.h"

namespace plivora {
namespace {

// The rule as written, fermata after fermata over the whole list, to check
// the fast version against.
std::vector<TempoPoint> reference(std::vector<TempoPoint> events, std::vector<Fermata> fermatas) {
    // Stable, so events of one tick keep the order they were given in and the loop below keeps the
    // last of them.
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.tick < b.tick; });
    std::vector<TempoPoint> list;
    for (auto& e : events) {
        if (!list.empty() && list.back().tick == e.tick)
            list.back() = e;
        else
            list.push_back(e);
    }
    // Dropped before the 120 is assumed, so a fermata of no length over an empty list gives an
    // empty list and not an invented tempo.
    std::erase_if(fermatas, [](const Fermata& f) { return f.dur <= 0; });
    if (fermatas.empty()) return list;
    if (list.empty()) list.push_back({0, 120});
    // The longest comes first within a tick, so it is the one the loop below keeps.
    std::sort(fermatas.begin(), fermatas.end(),
              [](auto& a, auto& b) { return a.tick != b.tick ? a.tick < b.tick : a.dur > b.dur; });
    std::vector<Fermata> once;
    for (auto& f : fermatas)
        if (once.empty() || once.back().tick != f.tick) once.push_back(f);
    // Each fermata works on the list the one before it left, so overlaps halve again. At 120, {0,
    // 960} and {480, 960} give 60 at 0, 30 at 480, 60 at 960 and 120 at 1440.
    for (const Fermata& f : once) {
        Tick t = f.tick, u = f.tick + f.dur;
        // Before the first event its tempo already holds.
        auto tempoAt = [&](Tick x) {
            double bpm = list.front().bpm;
            for (auto& e : list)
                if (e.tick <= x) bpm = e.bpm;
            return bpm;
        };
        double atT = tempoAt(t), atU = tempoAt(u);
        std::vector<TempoPoint> next;
        bool hasU = false;
        for (auto& e : list) {
            // An entry exactly at t matches neither branch, because the one pushed after the loop
            // replaces it.
            if (e.tick < t || e.tick >= u)
                next.push_back(e);
            else if (e.tick > t)
                next.push_back({e.tick, e.bpm / 2});
            hasU = hasU || e.tick == u;
        }
        next.push_back({t, atT / 2});
        // Without this entry the halved tempo would run on past the fermata.
        if (!hasU) next.push_back({u, atU});
        std::stable_sort(next.begin(), next.end(), [](auto& a, auto& b) { return a.tick < b.tick; });
        list = next;
    }
    return list;
}

TEST(TempoWithFermatas, SlowsTheFermataSpan) {
    EXPECT_EQ(tempoWithFermatas({{0, 100}}, {{3840, 1920}}),
              (std::vector<TempoPoint>{{0, 100}, {3840, 50}, {5760, 100}}));
    // No tempo: 120 is assumed; no fermatas: the events sorted, the last per tick.
    EXPECT_EQ(tempoWithFermatas({}, {{0, 960}}), (std::vector<TempoPoint>{{0, 60}, {960, 120}}));
    EXPECT_EQ(tempoWithFermatas({{960, 90}, {0, 100}, {960, 80}}, {}), (std::vector<TempoPoint>{{0, 100}, {960, 80}}));
    EXPECT_TRUE(tempoWithFermatas({}, {}).empty());
    // Fermatas of one tick count once, the longest; a tempo change inside is halved too.
    EXPECT_EQ(tempoWithFermatas({{0, 100}, {480, 60}}, {{0, 240}, {0, 960}}),
              (std::vector<TempoPoint>{{0, 50}, {480, 30}, {960, 60}}));
    // An entry at the fermata's end stays as it is.
    EXPECT_EQ(tempoWithFermatas({{0, 100}, {960, 70}}, {{0, 960}}), (std::vector<TempoPoint>{{0, 50}, {960, 70}}));
}

TEST(TempoWithFermatas, MatchesTheRuleOnOverlappingFermatas) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::vector<TempoPoint> events;
        std::vector<Fermata> fermatas;
        int n = static_cast<int>(random() % 6), f = static_cast<int>(random() % 6);
        // Few ticks on a coarse grid make events, starts and ends fall together often; lengths may
        // be zero and either list may be empty.
        for (int i = 0; i < n; ++i) events.push_back({static_cast<Tick>(random() % 8) * 480, 40.0 + random() % 100});
        for (int i = 0; i < f; ++i)
            fermatas.push_back({static_cast<Tick>(random() % 8) * 480, static_cast<Tick>(random() % 6) * 480});
        std::vector<TempoPoint> fast = tempoWithFermatas(events, fermatas), slow = reference(events, fermatas);
        // Must stop here on a mismatch, since the loop indexes both lists by the size of one.
        ASSERT_EQ(fast.size(), slow.size()) << round;
        for (std::size_t i = 0; i < fast.size(); ++i) {
            EXPECT_EQ(fast[i].tick, slow[i].tick) << round;
            EXPECT_DOUBLE_EQ(fast[i].bpm, slow[i].bpm) << round;
        }
    }
}

TEST(TempoWithFermatas, ManyNestedFermatasStayPositiveAndQuick) {
    // Every fermata reaching to the end: the naive rule is quadratic.
    std::vector<Fermata> fermatas;
    // All of them end at 400000, so there is one entry for each start and one for the shared end,
    // 200001 in all. Plain halving would take a double to zero long before the last start.
    for (Tick t = 0; t < 200000; ++t) fermatas.push_back({t, 400000 - t});
    std::vector<TempoPoint> tempo = tempoWithFermatas({{0, 120}}, fermatas);
    ASSERT_EQ(tempo.size(), 200001u);
    for (const TempoPoint& t : tempo) EXPECT_GE(t.bpm, kMinFermataBpm);
    EXPECT_EQ(tempo.back(), (TempoPoint{400000, 120}));
}

}  // namespace
}  // namespace plivora
