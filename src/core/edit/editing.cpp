/*
 * Re-arranges a piece on request and edits its labels, working on a copy and leaving it to
 * `finishEdit` to return the old pointer when nothing changed.
 */
#include "edit/editing.h"

#include <algorithm>

#include "arrange/arranger.h"
#include "arrange/single_note_chords.h"
#include "base/text.h"
#include "edit/edit_result.h"

namespace plivora {

ProjectPtr rearrange(const ProjectPtr& p) { return finishEdit(p, arrange(p), Rearrange::No); }

ProjectPtr setLabel(const ProjectPtr& p, Tick tick, Hand hand, const std::optional<std::string>& text) {
    Project next = *p;
    auto& labels = next.labels.mut();
    // Clearing the place first makes replacing and removing one path: an empty or blank text
    // simply adds nothing back.
    labels.erase(
        std::remove_if(labels.begin(), labels.end(), [&](const Label& l) { return l.tick == tick && l.hand == hand; }),
        labels.end());
    std::string trimmed = text ? std::string(trimText(*text)) : std::string();
    if (!trimmed.empty()) labels.push_back({tick, hand, trimmed});
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.tick < b.tick; });

    if (hand != Hand::L || !singleNoteChordsOn(*p)) return finishEdit(p, std::move(next), Rearrange::No);

    NoteList::Editor notes(next.notes);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        if (n.hand == Hand::L && n.tick == tick && n.assignment && n.assignment->locked)
            notes.mut(i).assignment.reset();
    }
    next.notes = notes.finish();
    // Stores the answer found before the edit, so that the arranging that follows works with it
    // under the changed label too.
    next.singleNoteChords = true;
    return finishEdit(p, std::move(next), Rearrange::Yes);
}

}  // namespace plivora
