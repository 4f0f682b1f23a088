#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "arrange/bar_index.h"
#include "arrange/work_note.h"
#include "instrument/keyboard.h"
#include "project/project.h"

namespace plivora {

class ChordFits;

// Whether the left hand writes each chord as one note under a chord label:
// the project's setting, else detected from its labels and left-hand notes.
bool singleNoteChordsOn(const Project& project, const std::vector<WorkNote>& notes);
// The same over the project's own notes, with the hands they have.
bool singleNoteChordsOn(const Project& project);

// Reads left-hand notes as basses or as single-note chords, and the chord
// quality in force from the labels.
class SingleNoteChordReader {
public:
    SingleNoteChordReader(const Project& project, const std::vector<WorkNote>& notes, const BarIndex& bars);

    bool isChord(const WorkNote& note, const std::vector<WorkNote>& notes, const NoteGroup& group) const;
    // The role of the label that names the chord at the tick, or none.
    std::optional<Role> quality(Tick tick) const;
    bool onBeat(Tick tick) const;

private:
    struct RoleLabel {
        Tick tick;
        Role role;
    };
    const BarIndex& bars_;
    int ppq_;
    std::vector<RoleLabel> labels_;
    std::unordered_map<Tick, int> lowestOnBeat_;  // bar -> lowest on-beat pitch
};

// Notes from G3 up play the chord button of the labelled quality on their own
// root; lower notes are basses.
inline constexpr int kSingleChordFrom = 55;

void assignSingleNoteChords(const Keyboard& leftHand, std::string_view modeId, std::vector<WorkNote>& notes,
                            const NoteGroup& group, const SingleNoteChordReader& reader, std::vector<Issue>& issues);
// The same, asking a whole arrangement's fits (made for `leftHand`).
void assignSingleNoteChords(ChordFits& fits, std::string_view modeId, std::vector<WorkNote>& notes,
                            const NoteGroup& group, const SingleNoteChordReader& reader, std::vector<Issue>& issues);

}  // namespace plivora
