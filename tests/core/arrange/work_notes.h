/*
 * Test helpers that turn short lists of tick, duration and pitch into active WorkNotes for one
 * hand, gather them into a group, and translate between button indexes and ids. A step under test
 * works on the notes, then buttonsOf shows its choice as readable ids.
 */
#pragma once

// Working notes for the arranger's steps, built directly in tests.

#include <ostream>
#include <string>
#include <vector>

#include "arrange/work_note.h"
#include "instrument/keyboard.h"

namespace plivora {

// Readable failures for issue lists.
inline std::ostream& operator<<(std::ostream& os, const Issue& issue) {
    os << issue.code << (issue.level == IssueLevel::Error ? " (error) [" : " (warning) [");
    for (std::size_t i = 0; i < issue.noteIds.size(); ++i) os << (i ? " " : "") << issue.noteIds[i];
    return os << "]";
}

}  // namespace plivora

namespace plivora::testing {

struct Spec {
    Tick tick;
    Tick dur;
    int pitch;
};

inline std::vector<WorkNote> workNotes(const std::vector<Spec>& specs, Hand hand) {
    std::vector<WorkNote> out;
    for (const Spec& s : specs) {
        WorkNote w;
        // The index counts from 0 and the id from 1, so the first note has index 0 and id 1.
        w.index = out.size();
        w.id = static_cast<int>(out.size()) + 1;
        w.tick = s.tick;
        w.dur = s.dur;
        w.pitch = s.pitch;
        w.hand = hand;
        w.active = true;
        out.push_back(w);
    }
    return out;
}

// The group holds positions in the vector, not note ids.
inline NoteGroup allOf(const std::vector<WorkNote>& notes) {
    NoteGroup g;
    for (std::size_t i = 0; i < notes.size(); ++i) g.push_back(static_cast<int>(i));
    return g;
}

// A negative index stands for no button and gives "-"; others must be below the number of buttons.
inline std::string idOf(const Keyboard& keyboard, int button) {
    return button >= 0 ? keyboard.buttons()[static_cast<std::size_t>(button)].id : std::string("-");
}

// The id must name a button of this keyboard, because the lookup result is dereferenced directly.
inline int indexOf(const Keyboard& keyboard, std::string_view id) {
    return static_cast<int>(*keyboard.buttonIndex(id));
}

// The button ids of the notes, in note order ("-" without a button).
inline std::vector<std::string> buttonsOf(const Keyboard& keyboard, const std::vector<WorkNote>& notes) {
    std::vector<std::string> out;
    for (const WorkNote& n : notes) out.push_back(n.assigned ? idOf(keyboard, n.button) : "-");
    return out;
}

}  // namespace plivora::testing
