#include "edit/editing.h"

#include <algorithm>

#include "arrange/arranger.h"
#include "arrange/single_note_chords.h"
#include "base/text.h"
#include "edit/ornament_groups.h"
#include "edit/switch_instrument.h"

namespace plivora {

namespace {

// Re-arranges a changed project; an unchanged one stays as it is.
ProjectPtr arranged(const ProjectPtr& before, const ProjectPtr& after) {
    return after == before ? before : arrange(after);
}

}  // namespace

ProjectPtr moveNotes(const ProjectPtr& p, const std::vector<int>& ids, Tick tickChange, int pitchChange) {
    return arranged(p, moveNotesUnarranged(p, ids, tickChange, pitchChange));
}

ProjectPtr changeLength(const ProjectPtr& p, const std::vector<int>& ids, Tick lengthChange) {
    return arranged(p, changeLengthUnarranged(p, ids, lengthChange));
}

AddedNote addNote(const ProjectPtr& p, double tick, int pitch, Hand hand, double dur) {
    AddedNote added = addNoteUnarranged(p, tick, pitch, hand, dur);
    added.project = arrange(added.project);
    return added;
}

ProjectPtr deleteNotes(const ProjectPtr& p, const std::vector<int>& ids) {
    return arranged(p, deleteNotesUnarranged(p, ids));
}

ProjectPtr assignButton(const ProjectPtr& p, const std::vector<int>& ids, Hand hand, const std::string& buttonId) {
    // Assigning re-arranges even when the notes already had this button.
    return arrange(assignButtonUnarranged(p, ids, hand, buttonId));
}

ProjectPtr setFinger(const ProjectPtr& p, const std::vector<int>& ids, int finger) {
    return arranged(p, setFingerUnarranged(p, ids, finger));
}

ProjectPtr releaseNotes(const ProjectPtr& p, const std::vector<int>& ids) {
    return arranged(p, releaseUnarranged(p, ids));
}

ProjectPtr setBracket(const ProjectPtr& p, const std::vector<int>& ids, bool on) {
    return arranged(p, bracketUnarranged(p, ids, on));
}

ProjectPtr setFingeringPreferences(const ProjectPtr& p, const FingeringPreferences& preferences) {
    return arrange(setFingeringUnarranged(p, preferences));
}

ProjectPtr switchInstrument(const ProjectPtr& p, const InstrumentPtr& instrument) {
    return arranged(p, switchInstrumentUnarranged(p, instrument));
}

ProjectPtr rearrange(const ProjectPtr& p) { return arrange(p); }

ProjectPtr foldOrnament(const ProjectPtr& p, const std::string& group, bool collapsed) {
    return arranged(p, reexpandGroup(p, group, {collapsed, std::nullopt}));
}

ProjectPtr changeOrnament(const ProjectPtr& p, const std::string& group, const Ornament& ornament) {
    return arranged(p, reexpandGroup(p, group, {false, ornament}));
}

ProjectPtr setLabel(const ProjectPtr& p, Tick tick, Hand hand, const std::optional<std::string>& text) {
    Project next = *p;
    auto& labels = next.labels.mut();
    labels.erase(
        std::remove_if(labels.begin(), labels.end(), [&](const Label& l) { return l.tick == tick && l.hand == hand; }),
        labels.end());
    std::string trimmed = text ? std::string(trimText(*text)) : std::string();
    if (!trimmed.empty()) labels.push_back({tick, hand, trimmed});
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.tick < b.tick; });

    if (hand != Hand::L || !singleNoteChordsOn(*p)) return std::make_shared<const Project>(std::move(next));

    NoteList::Editor notes(next.notes);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        if (n.hand == Hand::L && n.tick == tick && n.assignment && n.assignment->locked)
            notes.mut(i).assignment.reset();
    }
    next.notes = notes.finish();
    next.singleNoteChords = true;
    return arrange(std::make_shared<const Project>(std::move(next)));
}

}  // namespace plivora
