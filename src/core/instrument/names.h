#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "instrument/keyboard.h"

namespace plivora {

enum class NoteNames { Letters, German, Solfege, SolfegeUk };
enum class OctaveNumbering { Ordinal, Scientific };
enum class ChordStyle { Standard, Words, Uk, UkWords };

std::string_view toString(NoteNames n);
std::string_view toString(OctaveNumbering o);
std::string_view toString(ChordStyle c);
std::optional<NoteNames> parseNoteNames(std::string_view s);
std::optional<OctaveNumbering> parseOctaveNumbering(std::string_view s);
ChordStyle parseChordStyle(std::string_view s);  // unknown styles fall back to standard

std::string noteName(int pitch, NoteNames names);
std::string pitchName(int pitch, OctaveNumbering octaves, NoteNames names);
std::string chordLabel(Role role, ChordStyle style);
// The text written on a button; empty for a silent button (null sound).
std::string buttonLabel(const ButtonSound* sound, OctaveNumbering octaves, NoteNames names, ChordStyle style);

}  // namespace plivora
