#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/notated/note_entries.h"

namespace plivora {

// What a notated reader gathers of one staff or part: its entries, its ghost
// notes, its open ties and the graces waiting for a note.
struct StaffNotes {
    std::vector<NoteEntry> entries;
    std::vector<ImportedNote> ghosts;
    std::map<std::pair<std::string, int>, std::size_t> openTies;  // (voice key, pitch) -> entry
    std::map<std::string, LeftoverGraces> graces;                 // before a note, by voice key
    std::size_t waitingGraces = 0;                                // those and any others the reader still holds

    // Fails once the notes and the waiting graces pass the cap on a score's notes.
    void checkCount() const { checkNoteLimit(entries.size() + ghosts.size() + waitingGraces); }

    void addGhost(ImportedNote ghost);
    // The graces waiting for the voice's next note, which no longer wait.
    std::vector<WaitingGrace> takeGraces(const std::string& voiceKey);
    // Lengthens the note whose tie is open on the voice and pitch to `end`,
    // closing the tie unless `continues`; that note's entry, or none.
    std::optional<std::size_t> extendTie(const std::string& voiceKey, int pitch, double end, bool legato,
                                         bool continues);
    // Appends the entry, opening a tie on its voice and pitch when it starts one.
    void add(NoteEntry entry);
    // Puts each note (graces aside) in the tuplet its voice wrote at its tick.
    void markTuplets(std::map<std::string, std::vector<WrittenTuplet>> byVoice);

    // Settles the graces left waiting, finishes the notes and appends them to
    // the score's, the ghost notes first, within the cap; says whether there
    // were any.
    bool appendTo(std::vector<ImportedNote>& notes);
};

}  // namespace plivora
