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
// The same, unrounded (within the bounds of a measure).
double exactTicksOf(double duration, const PartState& state);

class PartReader {
public:
    PartReader(std::string partId, ScoreMarks& marks) : partId_(std::move(partId)), marks_(marks) {}

    // One played measure from its saved starting state.
    void readMeasure(XmlNode measure, Tick start, PartState state);

    // The part's notes, each in the tuplet its voice wrote it in.
    StaffNotes& finish();

private:
    // Offsets are kept unrounded, so that the seven notes of a septuplet end
    // where the beat does.
    struct Position {
        Tick measureStart = 0;
        double offset = 0;
        double chordOffset = 0;  // where the chord being read starts
        Tick tickAt(double o) const { return measureStart + boundedTicks(o); }
        Tick now() const { return tickAt(offset); }
    };

    // A tuplet being read in one voice: bracketed from its start to its stop,
    // or, without brackets, a run of notes of one ratio over the normal
    // notes' time.
    struct OpenTuplet {
        WrittenTuplet span;
        bool bracketed = false;
        int nested = 0;  // brackets opened inside it, which the score does not keep
    };

    void move(Position& at, double by);
    void followTuplet(XmlNode timeModification, const std::vector<XmlNode>& notations, XmlNode type,
                      const std::string& voiceKey, Tick start, Tick end);
    void readDirection(XmlNode direction, const Position& at, const PartState& state);
    void readHarmony(XmlNode harmony, const Position& at, const PartState& state);
    void readNote(XmlNode note, Position& at, const PartState& state);

    std::string partId_;
    ScoreMarks& marks_;
    StaffNotes notes_;
    std::unordered_map<std::string, std::set<std::string>> openSlurs_;  // by voice key
    std::unordered_map<std::string, OpenTuplet> openTuplets_;           // by voice key
    std::map<std::string, std::vector<WrittenTuplet>> tuplets_;         // by voice key, in order
};

// The label text of a "harmony" element; empty when it names nothing.
std::string harmonyText(XmlNode harmony);

}  // namespace plivora::musicxml
