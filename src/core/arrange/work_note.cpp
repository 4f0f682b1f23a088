/*
 * Translates between button ids and the numbers the arranger computes with, and turns note indexes
 * into issues that list note ids.
 */
#include "arrange/work_note.h"

namespace plivora {

int UnknownButtons::intern(std::string_view id) {
    // Numbers run down from -2: the first unknown id gets -2, the second -3, and id() reverses
    // this to find entries 0 and 1 of ids_. A repeated id gets its earlier number.
    auto [it, added] = numbers_.try_emplace(std::string(id), kNoButton - 1 - static_cast<int>(ids_.size()));
    if (added) ids_.emplace_back(id);
    return it->second;
}

int resolveButton(const Keyboard& keyboard, std::string_view id, UnknownButtons& unknown) {
    if (auto index = keyboard.buttonIndex(id)) return static_cast<int>(*index);
    return unknown.intern(id);
}

std::string_view buttonId(const Keyboard& keyboard, int button, const UnknownButtons& unknown) {
    if (button >= 0) return keyboard.buttons()[static_cast<std::size_t>(button)].id;
    if (button < kNoButton) return unknown.id(button);
    return {};
}

void addIssue(std::vector<Issue>& issues, std::string_view code, IssueLevel level, const std::vector<WorkNote>& notes,
              const NoteGroup& listed) {
    if (listed.empty()) return;
    Issue issue{std::string(code), level, {}};
    issue.noteIds.reserve(listed.size());
    for (int n : listed) issue.noteIds.push_back(notes[static_cast<std::size_t>(n)].id);
    issues.push_back(std::move(issue));
}

}  // namespace plivora
