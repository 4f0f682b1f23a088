/*
 * Compares whole projects and answers questions about one without changing it. The two lookups by
 * tick take the last change at or before the tick and otherwise fall back to what the instrument
 * lists first. The note lookups scan the whole list where they must, since they assume no order of
 * ids.
 */
#include "project/project.h"

#include <algorithm>
#include <stdexcept>

namespace plivora {

// The fields are listed by hand: one added to Project and not here would let differing projects
// compare equal.
bool operator==(const Project& a, const Project& b) {
    // The same pointer, or null on both sides, counts as equal. Two separate instruments are
    // compared by value, and null never equals an instrument.
    bool sameInstrument =
        a.instrument == b.instrument || (a.instrument && b.instrument && *a.instrument == *b.instrument);
    return sameInstrument && a.format == b.format && a.formatVersion == b.formatVersion && a.meta == b.meta &&
           a.ppq == b.ppq && a.tempo == b.tempo && a.timeSignatures == b.timeSignatures &&
           a.keySignatures == b.keySignatures && a.expression == b.expression && a.leftMode == b.leftMode &&
           a.leftSystem == b.leftSystem && a.sources == b.sources && a.sourceHands == b.sourceHands &&
           a.registers == b.registers && a.notes == b.notes && a.bellows == b.bellows && a.labels == b.labels &&
           a.slurs == b.slurs && a.dynamics == b.dynamics && a.issues == b.issues &&
           a.singleNoteChords == b.singleNoteChords && a.fingering == b.fingering && a.arrangements == b.arrangements &&
           a.variants == b.variants && a.chordNotes == b.chordNotes && a.print == b.print;
}

std::string leftModeAt(const Project& project, Tick tick) {
    std::ptrdiff_t i = lastAtOrBefore(project.leftMode.get(), tick);
    if (i >= 0) return project.leftMode[static_cast<std::size_t>(i)].mode;
    if (project.instrument && !project.instrument->leftHand.modes().empty())
        return project.instrument->leftHand.modes().front().id;
    return {};
}

// Gaps below the largest id are not filled, but once the note with the largest id is gone, its
// number is given out again.
int nextNoteId(const Project& project) {
    int largest = 0;
    for (const Note& note : project.notes) largest = std::max(largest, note.id);
    return largest + 1;
}

// The project must have an instrument, as it is dereferenced unchecked. The result is a reference,
// so the register set it came from has to outlive its use.
const Register& registerInForce(const Project& project, Hand hand, Tick tick) {
    const RegisterSet& set = registersOf(*project.instrument);
    const std::vector<Register>& list = hand == Hand::R ? set.right : set.left;
    const std::vector<RegisterChange>& changes = hand == Hand::R ? project.registers->right : project.registers->left;
    std::ptrdiff_t i = lastAtOrBefore(changes, tick);
    if (i >= 0) {
        const std::string& id = changes[static_cast<std::size_t>(i)].registerId;
        // An id the hand's list lacks is not an error: the search falls through to the first
        // register.
        for (const Register& r : list)
            if (r.id == id) return r;
    }
    if (list.empty()) {
        // An instrument file may declare an empty list; playback still needs a register.
        static const Register kPlain{"", {}, {{0, {}}}};
        return kPlain;
    }
    return list.front();
}

std::optional<int> writtenFifths(int fifths) {
    if (fifths >= -7 && fifths <= 7) return fifths;
    // Twelve fifths are 84 semitones, exactly seven octaves, so the tonic keeps its pitch class:
    // -10 becomes 2.
    if (fifths >= -14 && fifths <= 14) return fifths > 0 ? fifths - 12 : fifths + 12;
    return std::nullopt;
}

// Iterating avoids a chunk search for each index. If two notes share an id, the first is found.
std::optional<std::size_t> indexOfNote(const Project& project, int id) {
    std::size_t i = 0;
    for (const Note& note : project.notes) {
        if (note.id == id) return i;
        ++i;
    }
    return std::nullopt;
}

}  // namespace plivora
