#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>

#include "editor/state/derived_data.h"
#include "notation/score_metrics.h"

namespace plivora {
namespace {

ProjectPtr project(int noteCount) {
    auto p = std::make_shared<Project>();
    p->instrument = builtInInstrument(kButtonAccordionB);
    p->tempo = std::vector<TempoPoint>{{0, 120}};
    p->timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    p->expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
    std::vector<Note> notes;
    for (int i = 0; i < noteCount; ++i) {
        Note n;
        n.id = i + 1;
        n.tick = i * 480;
        n.pitch = 60;
        n.hand = Hand::R;
        n.assignment = Assignment{"R-r 3-c 7", std::nullopt, false};
        notes.push_back(n);
    }
    p->notes = NoteList(notes);
    return p;
}

TEST(DerivedData, ComputedOncePerProject) {
    DerivedData cache;
    ProjectPtr a = project(2), b = project(3);
    EXPECT_EQ(cache.of(a)->player.document.score.events.size(), 2u);
    EXPECT_EQ(cache.of(a)->issues.size(), 2u);  // a missing finger on each press
    EXPECT_EQ(cache.of(a)->counts.warnings, 2);
    EXPECT_EQ(cache.builds(), 1u);
    cache.of(b);
    cache.of(a);  // back to a: still cached
    EXPECT_EQ(cache.builds(), 2u);
    for (int i = 0; i < 10; ++i) cache.of(project(1));
    cache.of(a);  // pushed out by ten newer projects
    EXPECT_EQ(cache.builds(), 13u);
}

TEST(DerivedData, TheNotationIsBuiltOnceWithItsExtents) {
    DerivedData cache;
    ProjectPtr a = project(3);
    const Notation& notation = cache.of(a)->notation;
    EXPECT_EQ(notation.events.size(), 3u);
    // Notes of one tick with no longer note to lead into are thirty-seconds.
    EXPECT_EQ(std::count_if(notation.segments[0].begin(), notation.segments[0].end(),
                            [](const NoteSegment& s) { return !s.rest && s.value == 0.125; }),
              3);
    EXPECT_EQ(notation.extents, verticalExtents(notation));
    cache.of(project(1));
    EXPECT_EQ(&cache.of(a)->notation, &notation);  // shared, not rebuilt
    EXPECT_EQ(cache.builds(), 2u);
}

TEST(DerivedData, NeverConfusesANewProjectAtAnOldAddress) {
    DerivedData cache;
    for (int i = 1; i <= 20; ++i) {
        ProjectPtr p = project(i);  // freed each round, so addresses repeat
        EXPECT_EQ(cache.of(p)->player.document.score.events.size(), static_cast<std::size_t>(i));
    }
}

// Every value built has a generation of its own, though projects come and go
// at the same addresses, and a value held stays whole after the cache lets it go.
TEST(DerivedData, GenerationsAndHeldValues) {
    DerivedData cache;
    ProjectPtr a = project(2);
    const std::shared_ptr<const ProjectDerived> held = cache.of(a);
    EXPECT_NE(held->generation, 0u);
    EXPECT_EQ(cache.of(a)->generation, held->generation);
    std::set<std::uint64_t> generations{held->generation};
    for (int i = 0; i < 10; ++i) generations.insert(cache.of(project(1))->generation);
    EXPECT_EQ(generations.size(), 11u);
    EXPECT_EQ(held->player.document.score.events.size(), 2u) << "pushed out of the cache, still whole";
    EXPECT_NE(cache.of(a)->generation, held->generation) << "built again";
}

}  // namespace
}  // namespace plivora
