#include <gtest/gtest.h>

#include "arrange/chord_labels.h"
#include "core/arrange/generated_projects.h"

namespace plivora {
namespace {

using testing::kBar;
using testing::kQuarter;
using testing::PieceBuilder;

void left(PieceBuilder& b, Tick tick, std::initializer_list<int> pitches, Tick dur = kQuarter) {
    for (int p : pitches) b.add(tick, dur, p, testing::trackSource(2)).hand = Hand::L;
}

struct Ghost {
    Tick tick;
    int pitch;
    Tick dur;
    friend bool operator==(const Ghost&, const Ghost&) = default;
};

std::vector<Ghost> ghostsOf(const Project& p) {
    std::vector<Ghost> out;
    for (const Note& n : p.notes)
        if (n.ghost) out.push_back({n.tick, n.pitch, n.dur});
    return out;
}

// Bass, chord, other bass, chord, over two bars, then three chord changes.
Project oompah() {
    PieceBuilder b(kButtonAccordionB);
    for (int bar = 0; bar < 2; ++bar) {
        Tick t = bar * kBar;
        left(b, t, {36});                                   // C
        left(b, t + kQuarter, {52, 55, 60}, kQuarter / 2);  // C major
        left(b, t + 2 * kQuarter, {43});                    // G
        left(b, t + 3 * kQuarter, {52, 55, 60}, kQuarter / 2);
    }
    left(b, 2 * kBar, {57, 60, 64});                     // A minor: last bass G, no A recorded
    left(b, 2 * kBar + kQuarter, {55, 59, 65});          // G7: the root is the last bass
    left(b, 2 * kBar + 2 * kQuarter, {57, 60, 66, 48});  // A diminished: C3 is no separate bass
    left(b, 3 * kBar, {36, 55, 60, 64});                 // a separate bass C under C major
    b.add(3 * kBar, kQuarter, 84);                       // the right hand is ignored
    return b.build();
}

TEST(DeriveChordLabels, LabelsEveryChordChange) {
    Project derived = deriveChordLabels(oompah());
    std::vector<Label> expected{{kQuarter, Hand::L, "M"},
                                {2 * kBar, Hand::L, "m"},
                                {2 * kBar + kQuarter, Hand::L, "7"},
                                {2 * kBar + 2 * kQuarter, Hand::L, "зм"},
                                {3 * kBar, Hand::L, "M"}};
    EXPECT_EQ(derived.labels.get(), expected);
}

TEST(DeriveChordLabels, BracketsTheBassOfAChordAfterAnotherBassOncePerBar) {
    Project source = oompah();
    Project derived = deriveChordLabels(source);
    // After the G the C chord shows its bass: the recorded C2, once in bar 1
    // and once in bar 2. A minor and A diminished after G: no A was recorded,
    // so the A within a tritone of G2 (A2). G7 after G and C major over its
    // own separate bass need none.
    std::vector<Ghost> expected{{3 * kQuarter, 36, kQuarter / 2},
                                {kBar + 3 * kQuarter, 36, kQuarter / 2},
                                {2 * kBar, 45, kQuarter},
                                {2 * kBar + 2 * kQuarter, 45, kQuarter}};
    EXPECT_EQ(ghostsOf(derived), expected);
    // New ids follow the largest; the list is sorted by tick, then pitch.
    int largest = static_cast<int>(source.notes.size());
    std::vector<int> ghostIds;
    for (const Note& n : derived.notes)
        if (n.ghost) ghostIds.push_back(n.id);
    EXPECT_EQ(ghostIds, (std::vector<int>{largest + 1, largest + 2, largest + 3, largest + 4}));
    for (std::size_t i = 1; i < derived.notes.size(); ++i) {
        const Note& a = derived.notes[i - 1];
        const Note& b = derived.notes[i];
        EXPECT_TRUE(a.tick < b.tick || (a.tick == b.tick && a.pitch <= b.pitch)) << i;
    }
    for (const Note& n : derived.notes)
        if (n.ghost) {
            EXPECT_EQ(n.hand, Hand::L);
            EXPECT_FALSE(n.assignment);
            EXPECT_EQ(n.source, testing::trackSource(2));
        }
}

TEST(DeriveChordLabels, KeepsWhatTheFileBrought) {
    Project withLabels = oompah();
    withLabels.labels = std::vector<Label>{{0, Hand::R, "dolce"}};
    Project derived = deriveChordLabels(withLabels);
    EXPECT_EQ(derived.labels.get(), withLabels.labels.get());
    EXPECT_EQ(ghostsOf(derived).size(), 4u);

    Project both = derived;
    Project unchanged = deriveChordLabels(both);
    EXPECT_TRUE(unchanged.notes == both.notes);
    EXPECT_EQ(unchanged.labels.get(), both.labels.get());
    auto shared = std::make_shared<const Project>(both);
    EXPECT_EQ(deriveChordLabels(shared), shared);

    Project withGhost = oompah();
    withGhost.notes = withGhost.notes.pushed([] {
        Note g;
        g.id = 500;
        g.tick = 0;
        g.pitch = 30;
        g.ghost = true;
        g.hand = Hand::L;
        return g;
    }());
    Project labelled = deriveChordLabels(withGhost);
    EXPECT_EQ(labelled.labels.size(), 5u);
    EXPECT_EQ(ghostsOf(labelled).size(), 1u);
}

}  // namespace
}  // namespace plivora
