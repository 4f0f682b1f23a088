/*
 * Checks how one written note with an ornament or grace notes becomes the notes that are played.
 * Expansions of a C5 of various lengths are compared by onset, length and pitch after rounding to
 * whole ticks. The scale neighbours a key gives and the mapping from an ornament back to a variant
 * name are checked as well. In the compared tables the played notes add up to the length of the
 * written one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "project/ornament_expansion.h"

namespace plivora {
namespace {

struct Expect {
    long tick;
    long dur;
    int pitch;
};

// Finger 3 and part P1 are there to be followed: later checks ask which played notes inherit them.
PlayedNote quarterC5(double dur = 960) {
    PlayedNote n;
    n.tick = 0;
    n.dur = dur;
    n.pitch = 72;
    n.source.part = "P1";
    n.fingering = 3;
    return n;
}

// Rounded like a project does when the notes join it.
std::vector<Expect> rounded(const std::vector<PlayedNote>& notes) {
    std::vector<Expect> out;
    for (const PlayedNote& n : notes) out.push_back({std::lround(n.tick), std::lround(n.dur), n.pitch});
    return out;
}

void expectNotes(const std::vector<PlayedNote>& actual, const std::vector<Expect>& expected, const std::string& what) {
    auto got = rounded(actual);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].tick, expected[i].tick) << what << " note " << i;
        EXPECT_EQ(got[i].dur, expected[i].dur) << what << " note " << i;
        EXPECT_EQ(got[i].pitch, expected[i].pitch) << what << " note " << i;
    }
}

std::vector<Expect> evenly(std::vector<int> pitches, long step, long start = 0) {
    std::vector<Expect> out;
    for (std::size_t i = 0; i < pitches.size(); ++i)
        out.push_back({start + static_cast<long>(i) * step, step, pitches[i]});
    return out;
}

TEST(OrnamentExpansion, EveryVariantOnAQuarterInCMajor) {
    const int C = 72, D = 74, B = 71;
    struct Case {
        std::string variant;
        std::vector<Expect> notes;
    };
    std::vector<Expect> trillMain;
    // Nine notes share 960 ticks, about 106.67 each. Starts and lengths are rounded separately, so
    // a rounded note can overlap the next by one tick: 107 + 107 is 214, against a start of 213.
    const long ticks[] = {0, 107, 213, 320, 427, 533, 640, 747, 853};
    for (int k = 0; k < 9; ++k) trillMain.push_back({ticks[k], 107, k % 2 == 0 ? C : D});
    trillMain.back().dur = 107;  // 960 - 853
    // The zero pitches are placeholders that the loop below overwrites with D and C in turn.
    std::vector<Expect> fast = evenly(std::vector<int>(16, 0), 60);
    for (std::size_t k = 0; k < fast.size(); ++k) fast[k].pitch = k % 2 == 0 ? D : C;
    const Case cases[] = {
        {"trill-upper", evenly({D, C, D, C, D, C, D, C}, 120)},
        {"trill-main", trillMain},
        {"trill-upper-fast", fast},
        {"mordent-upper", {{0, 120, C}, {120, 120, D}, {240, 720, C}}},
        {"mordent-lower", {{0, 120, C}, {120, 120, B}, {240, 720, C}}},
        {"turn", evenly({D, C, B, C}, 240)},
        {"tremolo-2", evenly({C, C, C, C}, 240)},
        {"tremolo-3", evenly({C, C, C, C, C, C, C, C}, 120)},
    };
    for (const Case& c : cases) {
        auto ornament = ornamentForVariant(c.variant);
        ASSERT_TRUE(ornament) << c.variant;
        // The 0 is the key in fifths, C major, which makes the neighbours of C a D and a B.
        auto notes = expandOrnament(quarterC5(), *ornament, 0, 960);
        expectNotes(notes, c.notes, c.variant);
        // only the first played note carries the written finger; all keep the source
        EXPECT_EQ(notes.front().fingering, 3) << c.variant;
        for (std::size_t i = 1; i < notes.size(); ++i) EXPECT_FALSE(notes[i].fingering) << c.variant;
        for (const auto& n : notes) EXPECT_EQ(n.source.part, "P1");
        // Checked before rounding, so the fractions of the nine-note trill must add up to the full
        // 960.
        EXPECT_DOUBLE_EQ(notes.back().tick + notes.back().dur, 960) << c.variant;
        EXPECT_EQ(currentVariant(*ornament), c.variant);
    }
}

TEST(OrnamentExpansion, ShortTrillsLongTurnsAndNeighbours) {
    auto trill = *ornamentForVariant("trill-upper");
    // At 300 ticks even the upper trill shrinks to three notes that start on the main pitch, the
    // last one taking the remaining 150.
    expectNotes(expandOrnament(quarterC5(300), trill, 0, 960), {{0, 75, 72}, {75, 75, 74}, {150, 150, 72}},
                "short trill");
    // A long turn plays three notes of 120 and stays on the main note for the other 1560, instead
    // of splitting into four equal parts.
    expectNotes(expandOrnament(quarterC5(1920), *ornamentForVariant("turn"), 0, 960),
                {{0, 120, 74}, {120, 120, 72}, {240, 120, 71}, {360, 1560, 72}}, "turn on a half");
    EXPECT_EQ(upperNeighbour(76, 1), 78);  // E5 in G major: F♯
    EXPECT_EQ(upperNeighbour(76, 0), 77);  // in C major: F
    EXPECT_EQ(lowerNeighbour(72, 0), 71);
    EXPECT_EQ(lowerNeighbour(60, -1), 58);  // C down in F major: B♭
    // a trill on a note far longer than any real one stays bounded
    EXPECT_LE(expandOrnament(quarterC5(1e9), trill, 0, 960).size(), 100001u);
}

TEST(OrnamentExpansion, CurrentVariantOfUnlistedOrnaments) {
    Ornament slowTrill;
    slowTrill.kind = OrnamentKind::Trill;
    slowTrill.speed = 4;
    // A speed or stroke count outside the list still maps to a listed name of the same kind, and
    // for trills the starting note decides which.
    EXPECT_EQ(currentVariant(slowTrill), "trill-main");
    slowTrill.startUpper = true;
    EXPECT_EQ(currentVariant(slowTrill), "trill-upper");
    Ornament tremolo;
    tremolo.kind = OrnamentKind::Tremolo;
    tremolo.strokes = 4;
    EXPECT_EQ(currentVariant(tremolo), "tremolo-3");
    EXPECT_EQ(ornamentVariants().size(), 9u);
    EXPECT_FALSE(ornamentForVariant("nope"));
}

TEST(OrnamentExpansion, GracesAndWrittenNotes) {
    Graces one{{74}, false};
    // One grace without a slash takes half the note, two take 120 ticks each, and a slash cuts a
    // single grace to 120.
    expectNotes(expandGraces(quarterC5(), one, 960), {{0, 480, 74}, {480, 480, 72}}, "appoggiatura");
    Graces two{{74, 76}, false};
    auto played = expandGraces(quarterC5(), two, 960, {2, 4});
    expectNotes(played, {{0, 120, 74}, {120, 120, 76}, {240, 720, 72}}, "two graces");
    EXPECT_EQ(played[0].fingering, 2);
    EXPECT_EQ(played[1].fingering, 4);
    EXPECT_EQ(played[2].fingering, 3);  // the main note keeps its own
    Graces slashed{{74}, true};
    expectNotes(expandGraces(quarterC5(), slashed, 960), {{0, 120, 74}, {120, 840, 72}}, "acciaccatura");

    Origin origin;
    origin.graces = two;
    origin.ornament = *ornamentForVariant("mordent-lower");
    origin.fifths = 0;
    // The graces take 240 ticks first, and the mordent divides the remaining 720 into 120, 120 and
    // 480.
    auto all = expandWritten(quarterC5(), origin, 960);
    expectNotes(all, {{0, 120, 74}, {120, 120, 76}, {240, 120, 72}, {360, 120, 71}, {480, 480, 72}},
                "graces then mordent");
    EXPECT_FALSE(all[0].fingering);  // written graces carry no fingers
    Origin plain;
    expectNotes(expandWritten(quarterC5(), plain, 960), {{0, 960, 72}}, "plain");
}

}  // namespace
}  // namespace plivora
