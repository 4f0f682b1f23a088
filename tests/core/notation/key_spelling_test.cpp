/*
 * Fixes how pitches get their written names: the alterations a key brings, the key in force at a
 * tick, the key a set of pitches suggests, and the spelling chosen from these. Letters count from
 * C as 0 to B as 6, and keys count fifths, with sharps positive and flats negative. A step is a
 * staff position, seven to the octave with C4 at 28, so pitchAtStep can lead a spelling back to
 * its pitch.
 */
#include <gtest/gtest.h>

#include "notation/key_spelling.h"

namespace plivora {
namespace {

// All pitches weigh the same, so only which ones occur, and how often, can sway the key.
std::vector<WeightedPitches> scale(std::initializer_list<int> pitches) {
    std::vector<WeightedPitches> items;
    for (int p : pitches) items.push_back({{p}, 480});
    return items;
}

TEST(KeySpelling, KeyAlterations) {
    EXPECT_EQ(keyAlterations(0), (std::array<int, 7>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(keyAlterations(2), (std::array<int, 7>{1, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(keyAlterations(-3), (std::array<int, 7>{0, 0, -1, 0, 0, -1, -1}));
    // Keys beyond seven sharps or flats are held at seven.
    EXPECT_EQ(keyAlterations(9), keyAlterations(7));
    EXPECT_EQ(keyAlterations(-12), keyAlterations(-7));
}

TEST(KeySpelling, FifthsInForce) {
    const std::vector<KeySignature> keys{{960, 2}, {1920, -1}, {1920, -3}};
    EXPECT_EQ(fifthsAt(keys, 5, 0), 5);  // before the first entry: the default
    EXPECT_EQ(fifthsAt(keys, 5, 960), 2);
    EXPECT_EQ(fifthsAt(keys, 5, 5000), -3);  // the last of equal ticks wins
    EXPECT_EQ(fifthsAt({}, 1, 5000), 1);
}

TEST(KeySpelling, DetectKey) {
    struct Case {
        std::vector<WeightedPitches> items;
        int fifths;
    };
    const Case cases[] = {
        {{}, 0},
        {{{{60, 64}, 0}}, 0},
        {scale({60}), 0},
        {scale({60, 62, 64, 65, 67, 69, 71}), 0},
        {scale({69, 71, 72, 74, 76, 77, 79, 81, 76, 69}), 0},  // A natural minor
        {scale({66, 68, 70, 71, 73, 75, 77}), 6},              // F♯ major
        {scale({61, 63, 65, 66, 68, 70, 72}), -5},             // D♭ major
        {scale({-1, -13, 11}), 5},                             // negative pitches count by class
    };
    for (const Case& c : cases) EXPECT_EQ(detectKey(c.items), c.fifths);
}

TEST(KeySpelling, SpellInKey) {
    struct Case {
        int pitch, fifths;
        Spelling expected;
    };
    // The step is 7 times the written octave plus the letter, so D♭4 gives 28 + 1 = 29. The octave
    // follows the letter, not the sound: pitch 60 as B♯3 sits at 27, and 59 as C♭4 at 28.
    const Case cases[] = {
        {61, 0, {0, 1, 28}},    // C♯4
        {61, -1, {1, -1, 29}},  // D♭4
        {66, -3, {4, -1, 32}},  // G♭4
        {60, 7, {6, 1, 27}},    // B♯3
        {65, 6, {2, 1, 30}},    // E♯4
        {59, -7, {0, -1, 28}},  // C♭4
        {64, -6, {2, 0, 30}},   // a chromatic E in G♭ major stays E
        {0, 0, {0, 0, -7}},     // C-1
        {70, 0, {5, 1, 33}},    // A♯4 in C major (sharp of the letter below)
    };
    for (const Case& c : cases) EXPECT_EQ(spellInKey(c.pitch, c.fifths), c.expected) << c.pitch << " in " << c.fifths;
}

TEST(KeySpelling, SpellWithChosenAlteration) {
    // A chosen alteration holds only if taking it away leaves a white key: 62 - 2 = 60 is C.
    EXPECT_EQ(spellPitch(62, 0, 2), (Spelling{0, 2, 28}));    // C𝄪4
    EXPECT_EQ(spellPitch(60, 0, -2), (Spelling{1, -2, 29}));  // D𝄫4
    EXPECT_EQ(spellPitch(61, 0, 0), spellInKey(61, 0));       // 61 is no white key: the key decides
    EXPECT_EQ(spellPitch(61, 0, std::nullopt), spellInKey(61, 0));
    EXPECT_EQ(spellPitch(61, 0, -1), (Spelling{1, -1, 29}));
}

TEST(KeySpelling, PitchAtStep) {
    struct Case {
        int step, fifths, pitch;
    };
    // Step -1 is the B below step 0, so the octave must round down, not towards zero. Step 27 is
    // B3, raised from 59 to 60 by seven sharps.
    const Case cases[] = {{28, 0, 60}, {31, 1, 66}, {34, -1, 70}, {-1, 0, 11}, {-7, 0, 0}, {27, 7, 60}};
    for (const Case& c : cases) EXPECT_EQ(pitchAtStep(c.step, c.fifths), c.pitch) << c.step;
    // spelling and position agree in every key
    for (int fifths = -7; fifths <= 7; ++fifths)
        for (int pitch = 0; pitch < 128; ++pitch) {
            Spelling s = spellInKey(pitch, fifths);
            EXPECT_EQ(pitchAtStep(s.step, 0) + s.alteration, pitch);
        }
}

TEST(KeySpelling, RespellingCycles) {
    struct Case {
        int pitch;
        std::vector<int> cycle;
    };
    // Each cycle lists, in rising order, the alterations that lead to a white key: 61 can be D♭,
    // C♯ or B double sharp.
    const Case cases[] = {{61, {-1, 1, 2}}, {60, {-2, 0, 1}}, {62, {-2, 0, 2}}};
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < c.cycle.size(); ++i)
            EXPECT_EQ(nextRespelling(c.pitch, c.cycle[i]), c.cycle[(i + 1) % c.cycle.size()]) << c.pitch;
        // An alteration outside the cycle starts it from the beginning.
        EXPECT_EQ(nextRespelling(c.pitch, 99), c.cycle.front());
    }
}

}  // namespace
}  // namespace plivora
