#pragma once

// The notes and marks of one selected MuseScore staff, read over the
// measures as played. Internal to the MuseScore reader.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/notated/notated_score.h"
#include "import/notated/staff_notes.h"
#include "io/xml_document.h"

namespace plivora::musescore {

// A staff of the score chosen for import, with the part it belongs to.
struct SelectedStaff {
    XmlNode staff;
    std::string part;  // the part's id, or its position from 1
    int number = 1;    // among the part's selected staves
    std::string name;  // the part's name
    std::vector<XmlNode> measures;
    int keyShift = 0;  // fifths from the keys it writes to the keys that sound
};

class StaffReader {
public:
    StaffReader(const SelectedStaff& staff, ScoreMarks& marks) : staff_(staff), marks_(marks) {}

    // One played measure: its start, length and the key in force at its start.
    void readMeasure(XmlNode measure, Tick start, Tick length, int fifths);

    // The staff's notes, each in the tuplet its voice wrote it in.
    StaffNotes& finish();

private:
    // What one voice carries while one measure is read.
    struct Voice {
        int number = 1;
        std::string key;  // "staff:voice"
        Tick start = 0;   // the measure's
        Tick length = 0;  // the measure's
        Tick position = 0;
        int fifths = 0;
        std::vector<double> tuplets{1.0};  // running products of the open tuplets
        std::unordered_map<std::string, double> tupletsById;
        std::optional<WrittenTuplet> outerTuplet;  // the outermost open tuplet, its length not yet known
        bool trill = false;
        bool fermata = false;
        std::optional<std::size_t> last;  // the voice's last entry in this measure
        Tick now() const { return start + position; }
    };
    struct OctaveShift {
        Tick to;
        int semitones;
    };

    void readVoice(XmlNode voice, Voice& v);
    void readSpanner(XmlNode spanner, Voice& v);
    void readRest(XmlNode rest, Voice& v);
    void readChord(XmlNode chord, Voice& v);
    Tick lengthOf(XmlNode element, const Voice& v) const;
    void openShift(Tick from, int semitones);
    void closeShift(Tick at);
    int shiftAt(Tick tick) const;
    void settleAfterGraces(const Voice& v);
    SourceRef sourceOf(const Voice& v) const;

    const SelectedStaff& staff_;
    ScoreMarks& marks_;
    StaffNotes notes_;
    std::unordered_map<std::string, int> openSlurs_;  // by voice key
    std::map<std::string, LeftoverGraces> afterGraces_;
    std::map<Tick, OctaveShift> shifts_;  // by the tick they start
    std::optional<Tick> openShift_;
    std::map<std::string, std::vector<WrittenTuplet>> tuplets_;  // by voice key
    std::unordered_map<std::string, std::string> spannerKinds_;  // old-style spanners by id
};

}  // namespace plivora::musescore
