#pragma once

// The notes a written score shows and the notes its MusicXML gives back, to
// compare one with the other (the MusicXML round trip's fuzz target and its
// tests).
#include <set>
#include <string>
#include <tuple>

#include "import/musicxml/musicxml_reader.h"
#include "notation/notation.h"

namespace plivora::fuzz {

// A written note: staff (1 right, 2 left), onset tick, pitch.
using NoteKey = std::tuple<int, Tick, int>;

inline int staffOf(Hand hand) { return hand == Hand::R ? 1 : 2; }

// The notes the notation writes: every head of a note segment that does not
// continue a tie, at its segment's tick.
inline std::set<NoteKey> writtenNotes(const Notation& n) {
    std::set<NoteKey> out;
    for (Hand hand : kHands)
        for (const std::vector<NoteSegment>* voice : n.voicesOf(hand)) {
            std::set<int> tiedFrom;
            for (const NoteSegment& s : *voice) {
                std::set<int> tiedOn;
                for (const NoteHead& h : s.heads) {
                    if (!tiedFrom.count(h.pitch)) out.insert({staffOf(hand), s.tick, h.pitch});
                    if (h.tieToNext) tiedOn.insert(h.pitch);
                }
                if (!s.rest) tiedFrom = tiedOn;
            }
        }
    return out;
}

// The notes a MusicXML text gives back as written: grace notes and bracketed
// notes left out, tied notes joined by the reader; `duplicates` counts the
// notes read twice at one place.
inline std::set<NoteKey> readBackNotes(const std::string& xml, int* duplicates = nullptr) {
    ImportedScore score = readMusicXml(xml);
    std::set<NoteKey> out;
    std::set<const Origin*> origins;
    for (const ImportedNote& note : score.notes) {
        if (note.ghost) continue;
        int staff = note.source.staff.value_or(1);
        NoteKey key{staff, static_cast<Tick>(note.tick), note.pitch};
        if (note.origin) {
            // Grace notes are played on the beat of their main note; the origin keeps that note as written.
            if (!origins.insert(note.origin.get()).second) continue;
            key = {staff, note.origin->written.tick, note.origin->written.pitch};
        }
        if (!out.insert(key).second && duplicates) ++*duplicates;
    }
    return out;
}

}  // namespace plivora::fuzz
