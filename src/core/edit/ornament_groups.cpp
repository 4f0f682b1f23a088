/*
 * Rebuilds the notes of an ornament from the written note kept in their shared origin, so neither
 * folding nor a new ornament depends on the notes played so far. The group name ties the notes
 * together: reexpandGroup changes a copy of the origin, removes the group and inserts newly
 * expanded notes, which foldOrnament and changeOrnament then have re-arranged.
 */
#include "edit/ornament_groups.h"

#include <algorithm>
#include <cmath>

#include "edit/edit_result.h"
#include "edit/note_changes.h"
#include "project/ornament_expansion.h"

namespace plivora {

// An unknown note gives an empty list, and a note without an origin gives just itself.
std::vector<int> ornamentGroupIds(const Project& project, int noteId) {
    auto index = indexOfNote(project, noteId);
    if (!index) return {};
    const Note& note = project.notes[*index];
    if (!note.origin) return {noteId};
    std::vector<int> ids;
    for (const Note& other : project.notes)
        if (other.origin && other.origin->group == note.origin->group) ids.push_back(other.id);
    return ids;
}

namespace unarranged {

ProjectPtr reexpandGroup(const ProjectPtr& project, const std::string& group, const OriginChange& change) {
    std::vector<const Note*> members;
    for (const Note& note : project->notes)
        if (note.origin && note.origin->group == group) members.push_back(&note);
    if (members.empty()) return project;

    const Note& first = *members.front();
    // Copied because the old project still shares the original origin.
    auto origin = std::make_shared<Origin>(*first.origin);
    if (change.collapsed) origin->collapsed = *change.collapsed;
    if (change.ornament) origin->ornament = *change.ornament;

    // Members that disagree leave the hand empty; once reset it is not filled again.
    std::optional<Hand> hand = first.hand;
    for (const Note* n : members)
        if (n->hand != hand) hand.reset();

    PlayedNote written;
    written.tick = static_cast<double>(origin->written.tick);
    written.dur = static_cast<double>(origin->written.dur);
    written.pitch = origin->written.pitch;
    written.source = first.source;
    // The fingering comes from the first member at the written pitch, if there is one.
    for (const Note* n : members)
        if (n->pitch == origin->written.pitch) {
            written.fingering = n->fingering;
            break;
        }

    std::vector<PlayedNote> played = origin->collapsed.value_or(false) ? std::vector<PlayedNote>{written}
                                                                       : expandWritten(written, *origin, project->ppq);

    Project p = *project;
    p.notes = p.notes.removedIf([&](const Note& n) { return n.origin && n.origin->group == group; });
    std::vector<Note> notes = p.notes.toVector();
    int nextId = nextNoteId(*project);  // ids stay unique against the removed notes too
    std::shared_ptr<const Origin> shared = origin;
    for (const PlayedNote& n : played) {
        Note note;
        note.id = nextId++;
        // Expanded notes may start before the piece or round to no length, so ticks are held at 0
        // or later and lengths at 1 or more.
        note.tick = std::max<Tick>(0, std::llround(n.tick));
        note.dur = std::max<Tick>(1, std::llround(n.dur));
        note.pitch = n.pitch;
        note.source = n.source;
        note.fingering = n.fingering;
        note.origin = shared;
        note.hand = hand;
        notes.push_back(std::move(note));
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.pitch < b.pitch;
    });
    p.notes = NoteList(std::move(notes));
    return std::make_shared<const Project>(std::move(p));
}

}  // namespace unarranged

// Passes no ornament, so the present one is kept for unfolding later.
ProjectPtr foldOrnament(const ProjectPtr& p, const std::string& group, bool collapsed) {
    return finishEdit(p, unarranged::reexpandGroup(p, group, {collapsed, std::nullopt}), Rearrange::Yes);
}

// Also unfolds the group, so the new ornament is written out in notes.
ProjectPtr changeOrnament(const ProjectPtr& p, const std::string& group, const Ornament& ornament) {
    return finishEdit(p, unarranged::reexpandGroup(p, group, {false, ornament}), Rearrange::Yes);
}

}  // namespace plivora
