#pragma once

#include <optional>
#include <string>
#include <vector>

#include "edit/hand_operations.h"
#include "edit/mark_operations.h"
#include "edit/note_edits.h"
#include "project/project.h"

namespace plivora {

// The editing operations of the editor. Every one is a pure function from a
// project to a new project; those that change hands, buttons, fingers,
// pitches, times or left-hand settings end by re-arranging. The mark-only
// operations (mark_operations.h) and the hand and mode operations
// (hand_operations.h) belong to the same set.

ProjectPtr moveNotes(const ProjectPtr& project, const std::vector<int>& ids, Tick tickChange, int pitchChange);
ProjectPtr changeLength(const ProjectPtr& project, const std::vector<int>& ids, Tick lengthChange);
// The editor selects the new note by the returned id.
AddedNote addNote(const ProjectPtr& project, double tick, int pitch, Hand hand, double dur);
ProjectPtr deleteNotes(const ProjectPtr& project, const std::vector<int>& ids);
// Throws Error("wrong-pitch") when the button plays none of the notes.
ProjectPtr assignButton(const ProjectPtr& project, const std::vector<int>& ids, Hand hand, const std::string& buttonId);
ProjectPtr setFinger(const ProjectPtr& project, const std::vector<int>& ids, int finger);
ProjectPtr releaseNotes(const ProjectPtr& project, const std::vector<int>& ids);
ProjectPtr setBracket(const ProjectPtr& project, const std::vector<int>& ids, bool on);
ProjectPtr setFingeringPreferences(const ProjectPtr& project, const FingeringPreferences& preferences);
ProjectPtr switchInstrument(const ProjectPtr& project, const InstrumentPtr& instrument);
ProjectPtr rearrange(const ProjectPtr& project);

ProjectPtr foldOrnament(const ProjectPtr& project, const std::string& group, bool collapsed);
ProjectPtr changeOrnament(const ProjectPtr& project, const std::string& group, const Ornament& ornament);

// Writes (or, with no text, removes) the label over a staff at a tick. A
// chord label over single-note chords also frees the locked chord buttons of
// that tick, so the new label decides them.
ProjectPtr setLabel(const ProjectPtr& project, Tick tick, Hand hand, const std::optional<std::string>& text);

}  // namespace plivora
