/*
 * Builds MusicXML text by plain string concatenation, from single notes up to a whole partwise
 * score. The helpers nest: notes, rests, attributes and directions are joined into a measure's
 * content, measures into a part, and parts into a score with its header and part list. Nothing is
 * escaped or checked, so a caller can pass raw XML fragments, and must keep them well formed if
 * the document is to parse.
 */
#pragma once

// Small MusicXML documents for the reader's tests, written the way
// exporters write them.

#include <string>

namespace plivora::testing {

// A pitched note: "C#4" style pitch (letter, optional # or b, octave).
inline std::string xmlNote(const std::string& pitch, int duration, const std::string& inside = "",
                           const std::string& notations = "") {
    // The second character decides the accidental and where the octave starts: "Bb3" gives step B,
    // alter -1 and octave "3", while "C4" has no accidental and its octave starts at index 1.
    std::string step(1, pitch[0]);
    int alter = pitch[1] == '#' ? 1 : pitch[1] == 'b' ? -1 : 0;
    std::string octave = pitch.substr(alter == 0 ? 1 : 2);
    std::string xml = "<note>" + inside + "<pitch><step>" + step + "</step>";
    if (alter != 0) xml += "<alter>" + std::to_string(alter) + "</alter>";
    xml += "<octave>" + octave + "</octave></pitch>";
    // Duration 0 leaves the element out, which is how grace notes are written.
    if (duration > 0) xml += "<duration>" + std::to_string(duration) + "</duration>";
    if (!notations.empty()) xml += "<notations>" + notations + "</notations>";
    return xml + "</note>";
}

inline std::string xmlRest(int duration, const std::string& more = "") {
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration>" + more + "</note>";
}

inline std::string xmlAttributes(int divisions, int beats = 4, int beatType = 4, const std::string& more = "") {
    return "<attributes><divisions>" + std::to_string(divisions) + "</divisions><time><beats>" + std::to_string(beats) +
           "</beats><beat-type>" + std::to_string(beatType) + "</beat-type></time>" + more + "</attributes>";
}

inline std::string xmlMeasure(const std::string& content, const std::string& number = "1") {
    return "<measure number=\"" + number + "\">" + content + "</measure>";
}

inline std::string xmlPart(const std::string& id, const std::string& measures) {
    return "<part id=\"" + id + "\">" + measures + "</part>";
}

// A partwise score; the part list names every part given in `names` ("P1").
inline std::string xmlScore(
    const std::string& parts, const std::string& header = "",
    const std::string& partList = "<score-part id=\"P1\"><part-name>Accordion</part-name></score-part>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
           "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
           "<score-partwise version=\"4.0\">" +
           header + "<part-list>" + partList + "</part-list>" + parts + "</score-partwise>";
}

// One part "P1" of the given measures.
inline std::string xmlOnePart(const std::string& measures, const std::string& header = "") {
    // The id must stay "P1" to match the default part list of xmlScore.
    return xmlScore(xmlPart("P1", measures), header);
}

inline std::string xmlDirection(const std::string& types, const std::string& more = "") {
    return "<direction><direction-type>" + types + "</direction-type>" + more + "</direction>";
}

}  // namespace plivora::testing
