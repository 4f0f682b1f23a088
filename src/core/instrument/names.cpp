/*
 * Turns pitches, chord roles and whole buttons into the text shown for them, in the chosen note
 * names, octave numbering and chord style. The button label is the entry point that joins the
 * rest: its match and role decide whether the text is a pitch with octave, a chord label, a
 * lower-case root or a plain root. Nothing is stored between calls; every text comes from constant
 * tables, so the order of their entries is what must be kept.
 */
#include "instrument/names.h"

#include <array>

#include "base/ticks.h"

namespace plivora {

namespace {

using NameRow = std::array<std::string_view, 12>;

constexpr NameRow kLetters{"C", "C♯", "D", "D♯", "E", "F", "F♯", "G", "G♯", "A", "A♯", "B"};
// Here index 10 is "B" and index 11 is "H", whereas kLetters has "B" at index 11.
constexpr NameRow kGerman{"C", "Cis", "D", "Dis", "E", "F", "Fis", "G", "Gis", "A", "B", "H"};
constexpr NameRow kSolfege{"Do", "Do♯", "Re", "Re♯", "Mi", "Fa", "Fa♯", "Sol", "Sol♯", "La", "La♯", "Si"};
constexpr NameRow kSolfegeUk{"До", "До♯", "Ре", "Ре♯", "Мі", "Фа", "Фа♯", "Соль", "Соль♯", "Ля", "Ля♯", "Сі"};

const NameRow& rowOf(NoteNames names) {
    switch (names) {
        case NoteNames::German:
            return kGerman;
        case NoteNames::Solfege:
            return kSolfege;
        case NoteNames::SolfegeUk:
            return kSolfegeUk;
        case NoteNames::Letters:
            break;
    }
    return kLetters;
}

// Lower case for the counterbass label. Only the note names above occur, so
// ASCII letters and the Cyrillic capitals they use are enough.
std::string lowerFirst(std::string_view name) {
    std::string out(name);
    if (out.empty()) return out;
    unsigned char c0 = static_cast<unsigned char>(out[0]);
    if (c0 >= 'A' && c0 <= 'Z') {
        out[0] = static_cast<char>(c0 - 'A' + 'a');
    } else if (c0 == 0xD0 && out.size() >= 2) {
        // U+0410..U+042F (А..Я) -> U+0430..U+044F (а..я)
        unsigned char c1 = static_cast<unsigned char>(out[1]);
        // The second byte stays in the D0 block up to П: "До" starts D0 94 and becomes D0 B4.
        if (c1 >= 0x90 && c1 <= 0x9F)
            out[1] = static_cast<char>(c1 + 0x20);
        else if (c1 >= 0xA0 && c1 <= 0xAF) {
            // From Р on, the small letters lie in the D1 block, so both bytes change: the С of
            // "Соль" goes from D0 A1 to D1 81.
            out[0] = static_cast<char>(0xD1);
            out[1] = static_cast<char>(c1 - 0x20);
        }
    }
    // The rest of the name (e.g. "Cis", "Соль") is already lower case.
    return out;
}

}  // namespace

ChordStyle parseChordStyle(std::string_view s) { return enumFromName<ChordStyle>(s).value_or(ChordStyle::Standard); }

std::string noteName(int pitch, NoteNames names) {
    // The row is indexed without a check, so pitchClass has to give 0 to 11, for negative pitches
    // too.
    return std::string(rowOf(names)[static_cast<std::size_t>(pitchClass(pitch))]);
}

std::string pitchName(int pitch, OctaveNumbering octaves, NoteNames names) {
    // floor division, so negative pitches still get a sensible octave
    int octave = pitch >= 0 ? pitch / 12 : -((-pitch + 11) / 12);
    // Pitch 60 has octave 5, or 4 in Scientific; pitches -1 and -12 both have -1 before this step,
    // and -13 has -2.
    if (octaves == OctaveNumbering::Scientific) octave -= 1;
    return noteName(pitch, names) + std::to_string(octave);
}

std::string chordLabel(Role role, ChordStyle style) {
    static constexpr std::array<std::array<std::string_view, 4>, 4> kLabels{{
        {"M", "m", "7", "°"},
        {"maj", "min", "7", "dim"},
        {"Б", "М", "7", "Зм"},
        {"маж", "мін", "7", "зм"},
    }};
    static constexpr Role kColumns[] = {Role::Major, Role::Minor, Role::Seventh, Role::Diminished};
    // The position in kColumns is the column of kLabels, so both must keep the same order. A role
    // that is not listed gets an empty label.
    for (std::size_t column = 0; column < std::size(kColumns); ++column)
        if (kColumns[column] == role) return std::string(kLabels[static_cast<std::size_t>(style)][column]);
    return {};
}

std::string buttonLabel(const ButtonSound* sound, OctaveNumbering octaves, NoteNames names, ChordStyle style) {
    if (!sound) return {};
    if (sound->match == Match::Exact)
        return sound->pitches.empty() ? std::string() : pitchName(sound->pitches.front(), octaves, names);
    // A sound without a root is labelled as pitch 0.
    std::string n = noteName(sound->root.value_or(0), names);
    if (sound->role == Role::Counterbass) return lowerFirst(n);
    if (isChordRole(sound->role)) return chordLabel(sound->role, style);
    return n;
}

}  // namespace plivora
