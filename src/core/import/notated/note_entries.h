#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import/imported_score.h"
#include "import/score_limits.h"

namespace plivora {

// A written note as a notated reader builds it, before finishNotes turns it
// into the notes that are played.
struct NoteEntry {
    ImportedNote note;  // its origin is set from `origin` when finished
    // Shared by every note played for one written note, so that an ornament
    // added to the main note reaches its grace notes too.
    std::shared_ptr<Origin> origin;
    std::string key;                     // the voice inside the reader: equal keys, one voice
    bool tied = false;                   // a tie leaves this note towards the next one
    std::optional<double> articulation;  // the smallest length factor written
    bool accent = false;
    bool slurStart = false;
    bool slurEnd = false;
    bool legato = false;  // under a slur that does not end on it
    bool arpeggio = false;
    std::optional<Ornament> ornament;
    int fifths = 0;      // the key signature at the note
    bool grace = false;  // played for a grace note
};

// A grace note waiting in its voice for the note it leads to.
struct WaitingGrace {
    int pitch = 60;
    bool slash = false;
    std::optional<int> fingering;
};

// Grace notes still waiting for their note when their staff was read to the end.
struct LeftoverGraces {
    double tick = 0;   // where they were written
    SourceRef source;  // the staff (and voice) they were written in
    std::vector<WaitingGrace> graces;
};

// A ghost note (written in brackets, not played) at `tick`, at least a tick long.
inline ImportedNote ghostNote(double tick, double length, int pitch, const SourceRef& source) {
    ImportedNote ghost;
    ghost.tick = tick;
    ghost.dur = length < 1 ? 1 : length;
    ghost.pitch = pitch;
    ghost.source = source;
    ghost.ghost = true;
    return ghost;
}

inline constexpr double kArpeggioStepTicks = 60;  // a 64th note
inline constexpr double kAfterGraceTicks = 120;   // each grace played after a note, at most

// Plays the waiting graces on the beat of the entry: appends one entry per
// grace note to `out` and shortens the entry; all share one origin.
void attachGraces(NoteEntry& entry, const std::vector<WaitingGrace>& graces, std::vector<NoteEntry>& out);

// Plays the graces after the entry `earlier`, at its end, shortening it.
void placeGracesAfter(std::vector<NoteEntry>& entries, std::size_t earlier, const std::vector<WaitingGrace>& graces);

// Graces whose voice had no later note lead into the next note of their staff
// in any voice; with none, they are played after the staff's last note before
// them, else after the last note before them in any staff. With no note at
// all they are dropped.
void settleLeftoverGraces(std::vector<NoteEntry>& entries, std::vector<LeftoverGraces> leftovers);
// The same for a reader's waiting graces by voice key, which it empties.
void settleLeftoverGraces(std::vector<NoteEntry>& entries, std::map<std::string, LeftoverGraces>& waiting);

// Legato, articulations, arpeggios and ornaments applied; the notes in the
// entries' order, each ornament replaced by its notes in place. Throws
// ImportError("too-large") when more than `limit` notes would result.
std::vector<ImportedNote> finishNotes(std::vector<NoteEntry> entries, std::size_t limit = kMaxImportedNotes);

// "tick:pitch:source key", the group of the notes played for one written note.
std::string originGroup(double tick, int pitch, const SourceRef& source);

}  // namespace plivora
