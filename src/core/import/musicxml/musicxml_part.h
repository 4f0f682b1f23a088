#pragma once

// The second reading of one MusicXML part, over the measures as played.
// Internal to the MusicXML reader.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/notated/measure_flow.h"
#include "import/notated/notated_score.h"
#include "import/notated/staff_notes.h"
#include "io/xml_document.h"

namespace plivora::musicxml {

// What a part carries from measure to measure while it is read.
struct PartState {
    double divisions = 1;
    int fifths = 0;     // the key as written
    int transpose = 0;  // semitones from written to sounding
    int keyShift = 0;   // fifths from the written key to the sounding one
    Metre time;

    // The key that sounds: a B-flat clarinet's D major is C major.
    int concertFifths() const { return std::clamp(fifths + keyShift, -127, 127); }
};

// Applies an "attributes" element; returns its "staves" count (0 when none).
int applyAttributes(XmlNode attributes, PartState& state);
// A duration in divisions as ticks.
Tick ticksOf(double duration, const PartState& state);
// A "duration" child as ticks; 0 when absent.
Tick durationOf(XmlNode element, const PartState& state);

class PartReader {
public:
    PartReader(std::string partId, ScoreMarks& marks) : partId_(std::move(partId)), marks_(marks) {}

    // One played measure from its saved starting state.
    void readMeasure(XmlNode measure, Tick start, PartState state);

    StaffNotes& notes() { return notes_; }

private:
    struct Position {
        Tick measureStart = 0;
        Tick offset = 0;
        Tick chordStart = 0;
        Tick now() const { return measureStart + offset; }
    };

    void move(Position& at, Tick by);
    void readDirection(XmlNode direction, const Position& at, const PartState& state);
    void readHarmony(XmlNode harmony, const Position& at, const PartState& state);
    void readNote(XmlNode note, Position& at, const PartState& state);

    std::string partId_;
    ScoreMarks& marks_;
    StaffNotes notes_;
    std::unordered_map<std::string, std::set<std::string>> openSlurs_;  // by voice key
};

// The label text of a "harmony" element; empty when it names nothing.
std::string harmonyText(XmlNode harmony);

}  // namespace plivora::musicxml
