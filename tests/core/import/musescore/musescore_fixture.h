/*
 * Builds MuseScore XML as strings, from the inside out: notes go into chords, chords into voices,
 * voices into measures and measures into staves, which mscx wraps together with the part
 * definitions into a whole document. Arguments are pasted in without escaping or checking, so a
 * test can pass further elements or senseless values.
 */
#pragma once

// Small MuseScore documents for the reader's tests, shaped like the files
// MuseScore 3 and 4 save.

#include <string>

namespace plivora::testing {

// A tpc of -100 stands for none and leaves the element out, as some tests need.
inline std::string msNote(int pitch, int tpc = -100, const std::string& more = "") {
    std::string xml = "<Note>" + more + "<pitch>" + std::to_string(pitch) + "</pitch>";
    if (tpc != -100) xml += "<tpc>" + std::to_string(tpc) + "</tpc>";
    return xml + "</Note>";
}

// Extra elements go ahead of the duration: dots, tuplet references, grace marks, slurs and
// articulations.
inline std::string msChord(const std::string& duration, const std::string& notes, const std::string& more = "") {
    return "<Chord>" + more + "<durationType>" + duration + "</durationType>" + notes + "</Chord>";
}

inline std::string msRest(const std::string& duration, const std::string& more = "") {
    return "<Rest>" + more + "<durationType>" + duration + "</durationType></Rest>";
}

inline std::string msTimeSig(int n, int d) {
    return "<TimeSig><sigN>" + std::to_string(n) + "</sigN><sigD>" + std::to_string(d) + "</sigD></TimeSig>";
}

inline std::string msVoice(const std::string& content) { return "<voice>" + content + "</voice>"; }

inline std::string msMeasure(const std::string& voices, const std::string& more = "",
                             const std::string& attributes = "") {
    // The attributes follow the tag name directly, so they must begin with a space, as in "
    // len=\"3/8\"".
    return "<Measure" + attributes + ">" + more + voices + "</Measure>";
}

inline std::string msStaff(int id, const std::string& measures) {
    return "<Staff id=\"" + std::to_string(id) + "\">" + measures + "</Staff>";
}

// A part with its staff definitions ("<Staff id=...>...</Staff>" each).
inline std::string msPart(const std::string& definitions, const std::string& name = "Accordion",
                          const std::string& attributes = "") {
    return "<Part" + attributes + ">" + definitions + "<trackName>" + name + "</trackName><Instrument><longName>" +
           name + "</longName></Instrument></Part>";
}

inline std::string msStaffDefinition(int id, const std::string& group = "pitched", const std::string& more = "") {
    return "<Staff id=\"" + std::to_string(id) + "\"><StaffType group=\"" + group +
           "\"><name>stdNormal</name></StaffType>" + more + "</Staff>";
}

// The version attribute is what a test varies; programVersion stays the same.
inline std::string mscx(const std::string& inScore, const std::string& version = "3.02") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<museScore version=\"" + version +
           "\"><programVersion>3.6.2</programVersion><Score>"
           "<Division>480</Division>" +
           inScore + "</Score></museScore>";
}

// One part of one staff holding the measures.
inline std::string mscxOneStaff(const std::string& measures, const std::string& meta = "") {
    // The definition and the staff of measures share the id 1, and the extra elements come before
    // the part.
    return mscx(meta + msPart(msStaffDefinition(1)) + msStaff(1, measures));
}

}  // namespace plivora::testing
