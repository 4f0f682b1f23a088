#pragma once

#include <string>

#include "notation/notation.h"
#include "notation/score_header.h"

namespace plivora {

// The score as uncompressed partwise MusicXML 4.0: one part "Accordion" of
// two staves, the right hand on staff 1 (treble clef, voice 1), the left hand
// on staff 2 (bass clef, voice 5), with the notation's values, ties, spelled
// pitches, accidentals, beams, stems, grace notes, slurs, articulations and
// bracketed hint notes, and its dynamics, hairpins, bellows marks, accordion
// registrations, chord labels and tempo as directions. Durations are in ticks
// (divisions = ppq). With `fingers`, each struck note's finger is written as
// its fingering.
struct MusicXmlOptions {
    bool fingers = false;
};
std::string toMusicXml(const Notation& notation, const ScoreHeader& header, const MusicXmlOptions& options = {});

}  // namespace plivora
