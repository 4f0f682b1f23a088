#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ticks.h"
#include "instrument/instrument.h"
#include "project/note.h"
#include "project/project.h"

namespace plivora {

inline constexpr int kNoButton = -1;

// The arranger's working copy of one note. Buttons are indexes into the
// keyboard of the note's hand, so the hot loops never compare ids; a locked
// button that the keyboard lacks gets an interned negative number below
// kNoButton (see UnknownButtons).
struct WorkNote {
    std::size_t index = 0;  // position in the project's notes
    int id = 0;
    Tick tick = 0;
    Tick dur = 1;
    int pitch = 60;
    const SourceRef* source = nullptr;
    std::optional<int> fingering;  // written in the imported file
    std::optional<Hand> hand;
    bool active = false;  // neither skipped nor ghost

    bool assigned = false;
    int button = kNoButton;
    std::optional<int> finger;
    bool locked = false;

    Tick end() const { return tick + dur; }
    void assign(int b) {
        assigned = true;
        button = b;
        finger.reset();
        locked = false;
    }
    void unassign() {
        assigned = false;
        button = kNoButton;
        finger.reset();
        locked = false;
    }
};

// Indexes into the work notes: an onset group, or the notes of one hand.
using NoteGroup = std::vector<int>;

// Ids of locked buttons that the keyboard does not have. They still occupy a
// finger and still take part in "busy" checks, so each gets a number.
class UnknownButtons {
public:
    int intern(std::string_view id);
    std::string_view id(int button) const { return ids_[static_cast<std::size_t>(kNoButton - 1 - button)]; }

private:
    std::vector<std::string> ids_;
    std::unordered_map<std::string, int> numbers_;
};

// The number of a button id: its keyboard index, or an interned unknown number.
int resolveButton(const Keyboard& keyboard, std::string_view id, UnknownButtons& unknown);
// The id of a button number produced by resolveButton.
std::string_view buttonId(const Keyboard& keyboard, int button, const UnknownButtons& unknown);

// The arrangement issue codes.
namespace issue {
inline constexpr std::string_view kReduced = "reduced";
inline constexpr std::string_view kOutOfRange = "out-of-range";
inline constexpr std::string_view kOctaveShift = "octave-shift";
inline constexpr std::string_view kNoChord = "no-chord";
inline constexpr std::string_view kNoChordName = "no-chord-name";
inline constexpr std::string_view kTooManyNotes = "too-many-notes";
}  // namespace issue

// Appends an issue listing the given notes' ids; nothing when there are none.
void addIssue(std::vector<Issue>& issues, std::string_view code, IssueLevel level, const std::vector<WorkNote>& notes,
              const NoteGroup& listed);

}  // namespace plivora
