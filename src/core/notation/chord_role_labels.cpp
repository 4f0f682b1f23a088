#include "notation/chord_role_labels.h"

#include <algorithm>

#include "arrange/chord_recognition.h"
#include "notation/build_notation.h"

namespace plivora {

namespace {

struct RoleLabel {
    Tick tick = 0;
    Role role = Role::Major;
};

bool earlier(const RoleLabel& a, const RoleLabel& b) { return a.tick < b.tick; }

// The last label at or before the tick (or before it, when `strictly`), or none.
const RoleLabel* lastBefore(const std::vector<RoleLabel>& list, Tick tick, bool strictly) {
    auto it = strictly ? std::lower_bound(list.begin(), list.end(), RoleLabel{tick, {}}, earlier)
                       : std::upper_bound(list.begin(), list.end(), RoleLabel{tick, {}}, earlier);
    return it == list.begin() ? nullptr : &*(it - 1);
}

// Of a label in the file and one added before, the later; the added one on a tie,
// as it comes after the file's labels of its tick.
const RoleLabel* later(const RoleLabel* given, const RoleLabel* added) {
    if (!given) return added;
    if (!added) return given;
    return added->tick >= given->tick ? added : given;
}

}  // namespace

const char* chordRoleText(Role role) {
    switch (role) {
        case Role::Minor:
            return "m";
        case Role::Seventh:
            return "7";
        case Role::Diminished:
            return "d";
        default:
            return "M";
    }
}

std::vector<Label> addChordRoleLabels(std::vector<Label> labels, std::vector<ChordPress> presses,
                                      const std::vector<TimeSignature>& timeSignatures, int ppq) {
    if (presses.empty()) return labels;
    std::stable_sort(presses.begin(), presses.end(),
                     [](const ChordPress& a, const ChordPress& b) { return a.tick < b.tick; });
    std::vector<RoleLabel> given;
    for (const Label& l : labels)
        if (l.hand == Hand::L)
            if (std::optional<Role> role = chordLabelRole(l.text)) given.push_back({l.tick, *role});
    std::stable_sort(given.begin(), given.end(), earlier);
    // Added labels sit at press ticks, which only grow: the list stays sorted.
    std::vector<RoleLabel> added;
    const std::vector<Bar> bars = buildBars(timeSignatures, ppq, presses.back().tick + 1);

    for (const ChordPress& press : presses) {
        const Bar& bar = bars[barIndexAt(bars, press.tick)];
        const RoleLabel* governing = later(lastBefore(given, press.tick, false), lastBefore(added, press.tick, false));
        if (governing && governing->tick < bar.tick) governing = nullptr;
        if (!governing) {
            auto next = std::upper_bound(given.begin(), given.end(), RoleLabel{press.tick, {}}, earlier);
            if (next != given.end() && next->tick < bar.end) governing = &*next;
        }
        if (!governing) governing = later(lastBefore(given, bar.tick, true), lastBefore(added, bar.tick, true));
        if (governing && governing->role == press.role) continue;
        added.push_back({press.tick, press.role});
        labels.push_back({press.tick, Hand::L, chordRoleText(press.role)});
    }
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.tick < b.tick; });
    return labels;
}

}  // namespace plivora
