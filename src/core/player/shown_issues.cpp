/*
 * Merges the project's own issues, the chord labels the accompaniment could not read and the
 * validation issues of the press score into one list ordered by tick. Validation issues name a
 * score event rather than notes, so they are traced back to notes through the hand, button and
 * tick both sides share. The counting then runs over such a list, and over the validation issues a
 * second time for their own total.
 */
#include "player/shown_issues.h"

#include <algorithm>
#include <unordered_map>

#include "edit/accompany.h"

namespace plivora {

std::vector<ShownIssue> shownIssues(const Project& project, const PlayerDocument& document,
                                    const std::vector<PlayerIssue>& validation) {
    std::unordered_map<int, Tick> tickOfNote;
    for (const Note& note : project.notes) tickOfNote.emplace(note.id, note.tick);

    std::vector<ShownIssue> shown;
    for (const Issue& issue : project.issues.get()) {
        // An issue without notes, or whose first note is not in the project, stays at tick 0. Only
        // the first note decides the position.
        Tick tick = 0;
        if (!issue.noteIds.empty()) {
            auto it = tickOfNote.find(issue.noteIds.front());
            if (it != tickOfNote.end()) tick = it->second;
        }
        shown.push_back({issue.level, issue.code, issue.noteIds, tick});
    }

    // A chord symbol the accompaniment could not read, at its bar.
    for (const Label& label : unaccompaniedLabels(project))
        shown.push_back({IssueLevel::Warning, "chord-symbol-unread", {}, label.tick});

    // Points into the document's events, which must stay unchanged while this map is in use.
    std::unordered_map<int, const PlayerEvent*> eventById;
    for (const PlayerEvent& e : document.score.events) eventById.emplace(e.id, &e);
    // The notes of a press: same hand, button and tick.
    std::unordered_map<std::string, std::vector<int>> notesOfPress;
    auto pressKey = [](Hand hand, const std::string& button, Tick tick) {
        return std::string(toString(hand)) + '|' + button + '|' + std::to_string(tick);
    };
    // Only the validation loop reads this map, so it is not built when there is nothing to
    // validate. Notes lacking a hand or an assignment have no press to match.
    if (!validation.empty())
        for (const Note& note : project.notes)
            if (note.hand && note.assignment)
                notesOfPress[pressKey(*note.hand, note.assignment->button, note.tick)].push_back(note.id);

    for (const PlayerIssue& issue : validation) {
        ShownIssue entry{issue.level, issue.code, {}, 0};
        // An issue with no event id, or an unknown one, is still listed, at tick 0 and without
        // notes.
        auto it = issue.eventId ? eventById.find(*issue.eventId) : eventById.end();
        if (it != eventById.end()) {
            const PlayerEvent& e = *it->second;
            entry.tick = e.tick;
            auto notes = notesOfPress.find(pressKey(e.hand, e.button, e.tick));
            if (notes != notesOfPress.end()) entry.noteIds = notes->second;
        }
        shown.push_back(std::move(entry));
    }
    // Stability keeps the order of insertion within a tick: project issues, then unread chord
    // symbols, then validation issues.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ShownIssue& a, const ShownIssue& b) { return a.tick < b.tick; });
    return shown;
}

IssueCounts countIssues(const std::vector<ShownIssue>& shown, const std::vector<PlayerIssue>& validation) {
    IssueCounts counts;
    for (const ShownIssue& issue : shown) {
        if (issue.level == IssueLevel::Error)
            ++counts.errors;
        else
            ++counts.warnings;
    }
    // These are a separate tally, not added to the errors above: one validation error that is also
    // in the list raises both counts.
    for (const PlayerIssue& issue : validation)
        if (issue.level == IssueLevel::Error) ++counts.validationErrors;
    return counts;
}

}  // namespace plivora
