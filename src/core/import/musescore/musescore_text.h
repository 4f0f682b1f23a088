#pragma once

// Texts and small values of MuseScore elements. Internal to the MuseScore reader.

#include <optional>
#include <string>

#include "import/notated/notated_score.h"
#include "io/xml_document.h"

namespace plivora::musescore {

// The character data of a text element and of everything inside it, in
// document order, leaving out "sym" elements (glyphs such as a note head in
// a tempo mark).
std::string plainText(XmlNode text);

// A chord symbol's text: its root, spelled from the tonal pitch class, and
// its name as written ("m7"); the name alone when there is no root. Reads
// the element itself, or its one "harmonyInfo" (newer files).
std::string harmonyText(XmlNode harmony);

// A KeySig's fifths as it sounds: "concertKey", else "accidental", else
// "subtype". The last two are the key as the staff shows it, which for a
// transposing instrument is `writtenShift` fifths away from the concert key.
std::optional<int> keySignatureValue(XmlNode keySig, int writtenShift = 0);

// A Tempo element: its tempo event, and the tempo text when it stands at
// the very start.
void readTempo(XmlNode tempo, Tick tick, ScoreMarks& marks);

}  // namespace plivora::musescore
