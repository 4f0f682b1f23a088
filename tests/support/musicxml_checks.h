#pragma once

// Checks of the MusicXML the program writes: against the MusicXML 4.0 schema
// (../shared/schema beside the source tree, validated by xmllint of Debian's
// libxml2-utils), and read back by the program's own MusicXML reader.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "arrange/single_note_chords.h"
#include "fuzz/written_notes.h"
#include "import/musicxml/musicxml_reader.h"
#include "notation/notation.h"
#include "notation/note_values.h"

namespace plivora::testing {

inline std::filesystem::path musicXmlSchema() {
    return std::filesystem::path(PLIVORA_SOURCE_DIR) / ".." / "shared" / "schema" / "musicxml-4.0" / "musicxml.xsd";
}

// The files xmllint does not find valid, with its report; "" when all are.
// One run for all files, so the schema is read once.
inline std::string schemaFailures(const std::vector<std::filesystem::path>& files) {
    std::string report;
    for (std::size_t from = 0; from < files.size(); from += 200) {
        std::string command = "xmllint --noout --nonet --schema '" + musicXmlSchema().string() + "'";
        for (std::size_t i = from; i < std::min(files.size(), from + 200); ++i)
            command += " '" + files[i].string() + "'";
        command += " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return "xmllint could not be started";
        char line[4096];
        while (fgets(line, sizeof line, pipe)) {
            std::string text = line;
            if (text.find(" validates") == std::string::npos) report += text;
        }
        if (pclose(pipe) != 0 && report.empty()) report = "xmllint failed (is libxml2-utils installed?)";
    }
    return report;
}

using fuzz::NoteKey;
using fuzz::readBackNotes;
using fuzz::staffOf;
using fuzz::writtenNotes;

// Notes of the project that the written notes do not show within a
// thirty-second of where they were played (a chord's notes struck a little
// apart are written together; a note of a written grace group counts as the
// group's written note) in their hand: with their own pitch, or, for a left-hand
// chord button, with their own pitch class (as written, or the chord's root
// when each chord is one note). Skipped, bracketed and grace notes are left out.
inline std::vector<std::string> missingProjectNotes(const Project& project, const std::set<NoteKey>& written) {
    std::vector<std::string> missing;
    const Tick grid = gridOf(project.ppq);
    for (const Note& note : project.notes) {
        if (note.isSkipped() || note.ghost || note.dur * 12 < project.ppq) continue;
        Hand hand = note.hand.value_or(note.pitch >= 60 ? Hand::R : Hand::L);
        int staff = staffOf(hand);
        // A note of a written grace group stands for the group's written note.
        const bool graced = note.origin && note.origin->graces && !note.origin->graces->pitches.empty();
        const Tick at = graced ? note.origin->written.tick : note.tick;
        const int pitch = graced ? note.origin->written.pitch : note.pitch;
        // The ticks written near it, on any grid: a thirty-second's or a triplet's.
        std::vector<Tick> ticks;
        for (auto it = written.lower_bound({staff, at - grid, 0});
             it != written.end() && std::get<0>(*it) == staff && std::get<1>(*it) <= at + grid; ++it)
            if (ticks.empty() || ticks.back() != std::get<1>(*it)) ticks.push_back(std::get<1>(*it));
        if (std::any_of(ticks.begin(), ticks.end(), [&](Tick t) { return written.count({staff, t, pitch}) > 0; }))
            continue;
        const ButtonSound* sound = nullptr;
        if (hand == Hand::L && note.assignment && project.instrument)
            sound = soundOf(project.instrument->leftHand, leftModeAt(project, note.tick), note.assignment->button);
        bool chordButton = sound && sound->match == Match::PitchClass && sound->root && isChordRole(sound->role);
        std::set<int> wanted{pitchClass(note.pitch)};
        if (chordButton && project.chordNotes == ChordNotes::Single) wanted = {*sound->root};
        if (chordButton && project.chordNotes == ChordNotes::Full)
            for (int p : sound->pitches) wanted.insert(pitchClass(p));
        bool found = false;
        for (Tick tick : ticks) {
            auto first = written.lower_bound({staff, tick, 0});
            for (auto it = first; it != written.end() && std::get<1>(*it) == tick && std::get<0>(*it) == staff; ++it)
                found = found || (chordButton && wanted.count(pitchClass(std::get<2>(*it))));
        }
        if (!found)
            missing.push_back("note " + std::to_string(note.id) + " (pitch " + std::to_string(note.pitch) + " at " +
                              std::to_string(note.tick) + ")");
    }
    return missing;
}

// Everything a round trip through the file breaks, or "".
inline std::string roundTripProblems(const Project& project, const Notation& notation, const std::string& xml) {
    std::ostringstream out;
    int duplicates = 0;
    std::set<NoteKey> written = writtenNotes(notation);
    std::set<NoteKey> read = readBackNotes(xml, &duplicates);
    if (duplicates > 0) out << duplicates << " notes read twice; ";
    std::vector<NoteKey> lost, added;
    std::set_difference(written.begin(), written.end(), read.begin(), read.end(), std::back_inserter(lost));
    std::set_difference(read.begin(), read.end(), written.begin(), written.end(), std::back_inserter(added));
    auto show = [](const NoteKey& k) {
        return "(" + std::to_string(std::get<0>(k)) + ", " + std::to_string(std::get<1>(k)) + ", " +
               std::to_string(std::get<2>(k)) + ")";
    };
    if (!lost.empty()) out << lost.size() << " written notes not read back, first " << show(lost.front()) << "; ";
    if (!added.empty())
        out << added.size() << " notes read that were not written, first " << show(added.front()) << "; ";
    std::vector<std::string> missing = missingProjectNotes(project, written);
    if (!missing.empty()) out << missing.size() << " project notes not written, first " << missing.front();
    return out.str();
}

}  // namespace plivora::testing
