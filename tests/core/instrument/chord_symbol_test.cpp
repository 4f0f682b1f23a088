/*
 * Tests reading chord symbols from text and writing them back. parseChordSymbol splits a text into
 * root, kind, altered degrees and bass; chordIntervals gives the tones above the root, and
 * chordSymbolText writes one usual spelling for all the ways of writing the same chord. The tests
 * compare sounding tones as well as text, refuse words that only look like chords, and take each
 * listed MusicXML kind to text and back.
 */
#include "instrument/chord_symbol.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace plivora {
namespace {

struct SymbolCase {
    const char* text;
    int root;                // pitch class, -1 for none
    std::vector<int> tones;  // pitch classes, any order
    int bass;                // pitch class, -1 for none
    const char* spelled;     // the usual spelling
};

// Folds the intervals into one octave on the root: Am7 is 9 plus 0, 3, 7 and 10, which gives 9, 0,
// 4 and 7, sorted to 0, 4, 7, 9. Without a root it counts from 0. A tone that came twice would
// stay twice and fail the comparison.
std::vector<int> absoluteTones(const ChordSymbol& s) {
    std::vector<int> out;
    int root = s.root ? s.root->pitchClass() : 0;
    for (int interval : chordIntervals(s)) out.push_back((root + interval) % 12);
    std::sort(out.begin(), out.end());
    return out;
}

// Several rows lead to one spelling: Bø, Bø7 and Bm7b5 all give Bm7b5, and the German H7 gives B7.
// A bass outside the chord is not counted among the tones: Am/G has 9, 0 and 4, with 7 only as its
// bass.
TEST(ChordSymbol, ReadsLeadSheetSpellingsToRootTonesAndBass) {
    const SymbolCase cases[] = {
        {"C", 0, {0, 4, 7}, -1, "C"},
        {"Am7", 9, {9, 0, 4, 7}, -1, "Am7"},
        {"Bm7b5", 11, {11, 2, 5, 9}, -1, "Bm7b5"},
        {"Bø", 11, {11, 2, 5, 9}, -1, "Bm7b5"},
        {"Bø7", 11, {11, 2, 5, 9}, -1, "Bm7b5"},
        {"Fmi7b5", 5, {5, 8, 11, 3}, -1, "Fm7b5"},
        {"F-7(b5)", 5, {5, 8, 11, 3}, -1, "Fm7b5"},
        {"D9", 2, {2, 6, 9, 0, 4}, -1, "D9"},
        {"C7sus4", 0, {0, 5, 7, 10}, -1, "C7sus4"},
        {"Csus", 0, {0, 5, 7}, -1, "Csus4"},
        {"Dsus2", 2, {2, 4, 9}, -1, "Dsus2"},
        {"G/B", 7, {7, 11, 2}, 11, "G/B"},
        {"Am/G", 9, {9, 0, 4}, 7, "Am/G"},
        {"F6/9", 5, {5, 9, 0, 2, 7}, -1, "F6/9"},
        {"F69", 5, {5, 9, 0, 2, 7}, -1, "F6/9"},
        {"Eb7#9", 3, {3, 7, 10, 1, 6}, -1, "Eb7#9"},
        {"E♭7(♯9)", 3, {3, 7, 10, 1, 6}, -1, "Eb7#9"},
        {"Ebma7", 3, {3, 7, 10, 2}, -1, "Ebmaj7"},
        {"EbΔ", 3, {3, 7, 10, 2}, -1, "Ebmaj7"},
        {"CM7", 0, {0, 4, 7, 11}, -1, "Cmaj7"},
        {"Cmi7", 0, {0, 3, 7, 10}, -1, "Cm7"},
        {"C−7", 0, {0, 3, 7, 10}, -1, "Cm7"},
        {"Cmin", 0, {0, 3, 7}, -1, "Cm"},
        {"CmMaj7", 0, {0, 3, 7, 11}, -1, "Cm(maj7)"},
        {"Cm(maj7)", 0, {0, 3, 7, 11}, -1, "Cm(maj7)"},
        {"C°", 0, {0, 3, 6}, -1, "Cdim"},
        {"C°7", 0, {0, 3, 6, 9}, -1, "Cdim7"},
        {"Cdim7", 0, {0, 3, 6, 9}, -1, "Cdim7"},
        {"C+", 0, {0, 4, 8}, -1, "Caug"},
        {"Caug7", 0, {0, 4, 8, 10}, -1, "Caug7"},
        {"C6", 0, {0, 4, 7, 9}, -1, "C6"},
        {"Cm6", 0, {0, 3, 7, 9}, -1, "Cm6"},
        {"Cadd9", 0, {0, 4, 7, 2}, -1, "Cadd9"},
        {"C(add9)", 0, {0, 4, 7, 2}, -1, "Cadd9"},
        {"C7(b9)", 0, {0, 4, 7, 10, 1}, -1, "C7b9"},
        {"C9b5", 0, {0, 4, 6, 10, 2}, -1, "C9b5"},
        {"C13", 0, {0, 4, 7, 10, 2, 5, 9}, -1, "C13"},
        {"C5", 0, {0, 7}, -1, "C5"},
        {"C#m", 1, {1, 4, 8}, -1, "C#m"},
        {"H7", 11, {11, 3, 6, 9}, -1, "B7"},
        {"F#m7b5/C", 6, {6, 9, 0, 4}, 0, "F#m7b5/C"},
        // Stradella role labels over a single note have no root.
        {"m", -1, {0, 3, 7}, -1, "m"},
        {"7", -1, {0, 4, 7, 10}, -1, "7"},
        {"зм", -1, {0, 3, 6}, -1, "dim"},
        {"d", -1, {0, 3, 6}, -1, "dim"},
        {"M", -1, {0, 4, 7}, -1, ""},
    };
    for (const SymbolCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<ChordSymbol> s = parseChordSymbol(c.text);
        // Stops the whole test, since the lines below read the symbol; the trace names the row
        // that failed.
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->root ? s->root->pitchClass() : -1, c.root);
        std::vector<int> tones = c.tones;
        // Sorted so that the table can list tones from the root up.
        std::sort(tones.begin(), tones.end());
        EXPECT_EQ(absoluteTones(*s), tones);
        EXPECT_EQ(s->bass ? s->bass->pitchClass() : -1, c.bass);
        EXPECT_EQ(chordSymbolText(*s), c.spelled);
        // The usual spelling reads back as the same chord.
        if (s->root) {
            EXPECT_EQ(parseChordSymbol(chordSymbolText(*s)), s);
        }
    }
}

TEST(ChordSymbol, RefusesTextsThatAreNoChord) {
    // Many of these begin with a valid root letter, such as Fine, Coda and D.C., so the text must
    // be read to its end before it counts as a chord. A slash must be followed by a note name, and
    // a number or alteration alone is no chord.
    for (const char* text : {"", "dolce", "Fine", "Coda", "C maj", "Cxyz", "C7alt9x", "9", "+5", "b5", "C/", "C/X",
                             "Cdim9", "Cm5", "D.C.", "rit."}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseChordSymbol(text).has_value());
    }
}

TEST(ChordSymbol, EveryMusicXmlKindHasATextThatReadsBack) {
    for (std::string_view name : {"major",
                                  "minor",
                                  "augmented",
                                  "diminished",
                                  "dominant",
                                  "major-seventh",
                                  "minor-seventh",
                                  "diminished-seventh",
                                  "augmented-seventh",
                                  "half-diminished",
                                  "major-minor",
                                  "major-sixth",
                                  "minor-sixth",
                                  "dominant-ninth",
                                  "major-ninth",
                                  "minor-ninth",
                                  "dominant-11th",
                                  "major-11th",
                                  "minor-11th",
                                  "dominant-13th",
                                  "major-13th",
                                  "minor-13th",
                                  "suspended-second",
                                  "suspended-fourth",
                                  "Neapolitan",
                                  "Italian",
                                  "French",
                                  "German",
                                  "pedal",
                                  "power",
                                  "Tristan"}) {
        SCOPED_TRACE(name);
        std::optional<ChordKind> kind = chordKindFromMusicXml(name);
        ASSERT_TRUE(kind.has_value());
        // The name must survive both directions, so no two names in the list may share a kind.
        EXPECT_EQ(musicXmlKindName(*kind), name);
        ChordSymbol symbol{SpelledNote{4, -1}, *kind, {}, std::nullopt};
        std::optional<ChordSymbol> back = parseChordSymbol(chordSymbolText(symbol));
        ASSERT_TRUE(back.has_value()) << chordSymbolText(symbol);
        // Compares tones and not the whole symbols, so a text that reads back as another kind with
        // the same tones still passes.
        EXPECT_EQ(chordIntervals(*back), chordIntervals(symbol));
    }
    // Returns the quality as it was typed, without root or bass: mi7b5 stays as it is, while
    // chordSymbolText would write m7b5.
    EXPECT_EQ(chordQualityWritten("Fmi7b5/Eb"), "mi7b5");
    EXPECT_EQ(chordQualityWritten("Gsus"), "sus");
    EXPECT_FALSE(chordQualityWritten("dolce").has_value());
}

}  // namespace
}  // namespace plivora
