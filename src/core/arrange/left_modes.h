#pragma once

#include <string_view>
#include <vector>

#include "arrange/bar_index.h"
#include "arrange/work_note.h"
#include "instrument/keyboard.h"
#include "project/project.h"

namespace plivora {

class ChordFits;

// The left-hand mode in force at any tick of a list of mode changes: the last
// change at or before the tick, else the keyboard's first mode. The modes are
// looked up once, not per question.
class ModeTimeline {
public:
    ModeTimeline(const Keyboard& keyboard, const std::vector<LeftModeChange>& changes);

    // None when the keyboard has no modes or the mode id is unknown to it.
    const Mode* at(Tick tick) const;

private:
    struct Entry {
        Tick tick;
        const Mode* mode;
    };
    std::vector<Entry> entries_;
    const Mode* fallback_ = nullptr;
};

// The left-hand mode changes of an arrangement: kept as set by bar
// ("manual"), one mode throughout ("ready", "free"), or Stradella with free
// bass in the bars whose groups only free bass can play whole, when the
// texture there is thin ("auto").
std::vector<LeftModeChange> chooseLeftModes(const Project& project, const Keyboard& leftHand,
                                            const std::vector<WorkNote>& notes,
                                            const std::vector<NoteGroup>& leftGroups, const BarIndex& bars,
                                            ChordFits& fits);

// A bar switches to free bass only when at most this many of its notes sound at once.
inline constexpr int kThinTexture = 3;

}  // namespace plivora
