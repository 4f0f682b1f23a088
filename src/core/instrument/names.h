/*
 * Declares the naming choices for notes, octaves and chords, with the text form of each, and the
 * functions that build labels from them.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "instrument/keyboard.h"
#include "io/enum_names.h"

namespace plivora {

enum class NoteNames { Letters, German, Solfege, SolfegeUk };
// Found by argument-dependent lookup, which is why it sits in the enum's namespace; the unused
// parameter only selects the overload. The names are matched exactly, case included.
constexpr auto enumNames(NoteNames) {
    return enumTable<NoteNames>({{NoteNames::Letters, "letters"},
                                 {NoteNames::German, "german"},
                                 {NoteNames::Solfege, "solfege"},
                                 {NoteNames::SolfegeUk, "solfege-uk"}});
}

// Scientific numbers are one lower than Ordinal ones: pitch 60 is in octave 5 or 4.
enum class OctaveNumbering { Ordinal, Scientific };
constexpr auto enumNames(OctaveNumbering) {
    return enumTable<OctaveNumbering>(
        {{OctaveNumbering::Ordinal, "ordinal"}, {OctaveNumbering::Scientific, "scientific"}});
}

// The order matters: chordLabel uses the value as a row index into its table, so a new style needs
// a row at the same position.
enum class ChordStyle { Standard, Words, Uk, UkWords };
constexpr auto enumNames(ChordStyle) {
    return enumTable<ChordStyle>({{ChordStyle::Standard, "standard"},
                                  {ChordStyle::Words, "words"},
                                  {ChordStyle::Uk, "uk"},
                                  {ChordStyle::UkWords, "uk-words"}});
}

ChordStyle parseChordStyle(std::string_view s);  // unknown styles fall back to standard

std::string noteName(int pitch, NoteNames names);
std::string pitchName(int pitch, OctaveNumbering octaves, NoteNames names);
std::string chordLabel(Role role, ChordStyle style);
// The text written on a button; empty for a silent button (null sound).
std::string buttonLabel(const ButtonSound* sound, OctaveNumbering octaves, NoteNames names, ChordStyle style);

}  // namespace plivora
