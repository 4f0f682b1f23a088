/*
 * Checks the words and symbols printed for pitches, chords and buttons in each naming style, and
 * the style names kept in settings. The pure functions are tested with tables of values. The
 * button labels start from real sounds of a built-in accordion, so they also depend on its layout.
 */
#include <gtest/gtest.h>

#include "instrument/instrument.h"
#include "instrument/names.h"

namespace plivora {
namespace {

TEST(NoteNames, PitchNamesInEveryStyle) {
    struct Case {
        int pitch;
        OctaveNumbering octaves;
        NoteNames names;
        std::string expected;
    };
    // The octave is the pitch divided by 12: 70 / 12 = 5 in ordinal numbering, and one less in
    // scientific, which makes pitch 0 C-1. German names call 70 B and 71 H, and write sharps as a
    // syllable, Fis, where the other styles add the ♯ sign.
    const Case cases[] = {
        {70, OctaveNumbering::Ordinal, NoteNames::German, "B5"},
        {70, OctaveNumbering::Scientific, NoteNames::Letters, "A♯4"},
        {71, OctaveNumbering::Ordinal, NoteNames::German, "H5"},
        {66, OctaveNumbering::Ordinal, NoteNames::German, "Fis5"},
        {67, OctaveNumbering::Scientific, NoteNames::SolfegeUk, "Соль4"},
        {68, OctaveNumbering::Ordinal, NoteNames::SolfegeUk, "Соль♯5"},
        {61, OctaveNumbering::Ordinal, NoteNames::Solfege, "Do♯5"},
        {0, OctaveNumbering::Ordinal, NoteNames::Letters, "C0"},
        {0, OctaveNumbering::Scientific, NoteNames::Letters, "C-1"},
        {60, OctaveNumbering::Scientific, NoteNames::Letters, "C4"},
        {60, OctaveNumbering::Ordinal, NoteNames::Letters, "C5"},
    };
    for (const Case& c : cases) EXPECT_EQ(pitchName(c.pitch, c.octaves, c.names), c.expected) << c.pitch;
}

TEST(NoteNames, ChordLabelsAndStyles) {
    EXPECT_EQ(chordLabel(Role::Major, ChordStyle::Standard), "M");
    EXPECT_EQ(chordLabel(Role::Diminished, ChordStyle::Standard), "°");
    EXPECT_EQ(chordLabel(Role::Minor, ChordStyle::Words), "min");
    EXPECT_EQ(chordLabel(Role::Diminished, ChordStyle::Uk), "Зм");
    EXPECT_EQ(chordLabel(Role::Major, ChordStyle::UkWords), "маж");
    EXPECT_EQ(chordLabel(Role::Seventh, ChordStyle::UkWords), "7");
    // An unknown chord style falls back to Standard, unlike enumFromName below, which reports an
    // unknown name as nullopt so that the caller can decide.
    EXPECT_EQ(parseChordStyle("nonsense"), ChordStyle::Standard);
    EXPECT_EQ(parseChordStyle("uk-words"), ChordStyle::UkWords);
}

TEST(NoteNames, StyleNamesAsSettingsWriteThem) {
    EXPECT_EQ(toString(NoteNames::SolfegeUk), "solfege-uk");
    EXPECT_EQ(enumFromName<NoteNames>("german"), NoteNames::German);
    // Names must match exactly, so a capital letter is enough to make one unknown.
    EXPECT_EQ(enumFromName<NoteNames>("Letters"), std::nullopt);
    EXPECT_EQ(toString(OctaveNumbering::Scientific), "scientific");
    EXPECT_EQ(enumFromName<OctaveNumbering>("ordinal"), OctaveNumbering::Ordinal);
    EXPECT_EQ(toString(ChordStyle::Standard), "standard");
}

TEST(NoteNames, ButtonLabels) {
    auto b = builtInInstrument(kButtonAccordionB);
    const Keyboard& left = b->leftHand;
    // soundOf gives nullptr for a silent button and the pointer goes straight on to buttonLabel,
    // which must turn it into an empty label.
    auto label = [&](const Keyboard& kb, const char* mode, const char* id, NoteNames names) {
        return buttonLabel(soundOf(kb, mode, id), OctaveNumbering::Ordinal, names, ChordStyle::Standard);
    };
    // Case tells the two bass rows apart: a counterbass is written in lower case, a bass in upper
    // case, and neither shows an octave. Chord buttons show only the kind of chord, not its root.
    EXPECT_EQ(label(left, "ready", "L-r 1-c 11", NoteNames::Letters), "e");  // counterbass E
    EXPECT_EQ(label(left, "ready", "L-r 1-c 11", NoteNames::SolfegeUk), "мі");
    // The column's root D is class 2, and a major third higher is 2 + 4 = 6, F♯.
    EXPECT_EQ(label(left, "ready", "L-r 1-c 9", NoteNames::SolfegeUk), "фа♯");  // counterbass of D
    EXPECT_EQ(label(left, "ready", "L-r 2-c 11", NoteNames::Letters), "C");
    EXPECT_EQ(label(left, "ready", "L-r 4-c 11", NoteNames::Letters), "m");
    EXPECT_EQ(label(left, "selective", "L-r 3-c 19", NoteNames::Letters), "");      // silent
    // A single note does show its octave: 40 / 12 = 3 with remainder 4, which is E.
    EXPECT_EQ(label(b->rightHand, "main", "R-r 2-c 0", NoteNames::Letters), "E3");  // pitch 40
    EXPECT_EQ(buttonLabel(nullptr, OctaveNumbering::Ordinal, NoteNames::Letters, ChordStyle::Standard), "");
}

}  // namespace
}  // namespace plivora
