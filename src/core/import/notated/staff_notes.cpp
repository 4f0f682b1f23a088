/*
 * Gathers the notes of one staff or part while a reader goes through it, then hands them over
 * finished. Open ties refer to entries by index, which stays valid as the list grows. appendTo
 * comes last, since it moves the entries and ghost notes out.
 */
#include "import/notated/staff_notes.h"

#include <algorithm>

#include "import/notated/notated_score.h"

namespace plivora {

void StaffNotes::addGhost(ImportedNote ghost) {
    ghosts.push_back(std::move(ghost));
    checkCount();
}

void StaffNotes::markTuplets(std::map<std::string, std::vector<WrittenTuplet>> byVoice) {
    for (auto& [key, spans] : byVoice)
        std::stable_sort(spans.begin(), spans.end(),
                         [](const WrittenTuplet& a, const WrittenTuplet& b) { return a.tick < b.tick; });
    for (NoteEntry& e : entries) {
        if (e.grace) continue;
        auto found = byVoice.find(e.key);
        if (found == byVoice.end()) continue;
        const std::vector<WrittenTuplet>& spans = found->second;
        const Tick tick = boundedTicks(e.note.tick);
        // Finds the first tuplet that starts after the tick; the one before it is the latest to
        // have begun, and holds() tells whether it still covers the tick. With tuplets at 0 and
        // 480, a note at 500 is tested against the second.
        auto after = std::upper_bound(spans.begin(), spans.end(), tick,
                                      [](Tick t, const WrittenTuplet& s) { return t < s.tick; });
        if (after != spans.begin() && std::prev(after)->holds(tick)) e.note.tuplet = *std::prev(after);
    }
}

std::vector<WaitingGrace> StaffNotes::takeGraces(const std::string& voiceKey) {
    auto it = graces.find(voiceKey);
    if (it == graces.end()) return {};
    std::vector<WaitingGrace> taken = std::move(it->second.graces);
    graces.erase(it);
    // The count is unsigned, so the reader must have counted the graces it put in the map.
    waitingGraces -= taken.size();
    return taken;
}

std::optional<std::size_t> StaffNotes::extendTie(const std::string& voiceKey, int pitch, double end, bool legato,
                                                 bool continues) {
    auto it = openTies.find({voiceKey, pitch});
    if (it == openTies.end()) return std::nullopt;
    std::size_t index = it->second;
    NoteEntry& tied = entries[index];
    // Measured from the first note's start, so a chain of ties grows into one long note.
    tied.note.dur = std::max(1.0, end - tied.note.tick);
    tied.legato = legato;
    if (!continues) openTies.erase(it);
    return index;
}

void StaffNotes::add(NoteEntry entry) {
    // The size before the append is the index the entry is about to get. A tie already open on the
    // same voice and pitch is replaced.
    if (entry.tied) openTies[{entry.key, entry.note.pitch}] = entries.size();
    entries.push_back(std::move(entry));
    checkCount();
}

bool StaffNotes::appendTo(std::vector<ImportedNote>& notes) {
    settleLeftoverGraces(entries, graces);
    // The inner min stops the unsigned subtraction from wrapping: with the cap already reached,
    // the room is 0 and one more entry fails.
    std::size_t room = kMaxImportedNotes - std::min(kMaxImportedNotes, notes.size() + ghosts.size());
    std::vector<ImportedNote> finished = finishNotes(std::move(entries), room);
    bool any = !finished.empty() || !ghosts.empty();
    for (ImportedNote& n : ghosts) notes.push_back(std::move(n));
    for (ImportedNote& n : finished) notes.push_back(std::move(n));
    return any;
}

}  // namespace plivora
