/*
 * Gives each note of a melodic hand a button, group by group, preferring one close to the last
 * button used. A group passes through fixed steps: unplayable pitches move by octaves, the notes
 * are sorted and thinned to the fingers available, each gets a button, and then the issues are
 * reported and the buttons marked as held. Held buttons and the last position carry over between
 * groups, so one assigner must see all groups of the hand in rising time order.
 */
#include "arrange/melodic.h"

#include "arrange/held_buttons.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace plivora {

namespace {

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Keeps the highest, the lowest, then the others from the top, up to `keep`
// notes of `sorted` (ascending pitch); returns the dropped ones.
NoteGroup thinOut(NoteGroup& sorted, std::size_t keep) {
    std::vector<bool> kept(sorted.size(), false);
    std::size_t count = 0;
    auto take = [&](std::size_t k) {
        if (count < keep && !kept[k]) {
            kept[k] = true;
            ++count;
        }
    };
    take(sorted.size() - 1);
    take(0);
    for (std::size_t k = sorted.size() - 1; k-- > 1;) take(k);
    NoteGroup stay;
    NoteGroup dropped;
    for (std::size_t k = 0; k < sorted.size(); ++k) (kept[k] ? stay : dropped).push_back(sorted[k]);
    sorted = std::move(stay);
    return dropped;
}

// Octave shifts tried, in order, for a pitch that no button sounds.
constexpr int kShifts[] = {12, -12, 24, -24, 36, -36};

bool someFree(const Mode& mode, int pitch, const std::vector<int>& busy) {
    for (int b : mode.buttonsForPitch(pitch))
        if (!contains(busy, b)) return true;
    return false;
}

class MelodicAssigner {
public:
    MelodicAssigner(const Keyboard& keyboard, std::vector<WorkNote>& notes, std::vector<Issue>& issues)
        : keyboard_(keyboard), notes_(notes), issues_(issues), held_(keyboard.buttons().size()) {}

    void group(const NoteGroup& group, const Mode* mode) {
        Tick tick = notes_[static_cast<std::size_t>(group.front())].tick;
        // A copy, because place() adds the buttons of this group to it while the held list itself
        // changes only once the group is done.
        busy_ = held_.heldAfter(tick);
        last_ = kNoButton;

        static const Mode kSilent;
        const Mode& m = mode ? *mode : kSilent;
        // Notes no button sounds move by octaves before the group is ordered
        // and thinned, so that the group is read exactly as the next run will
        // read it, with the moved notes in range.
        std::vector<std::pair<int, int>> moved;  // note, original pitch
        for (int n : group) {
            WorkNote& w = note(n);
            if (w.locked || !m.buttonsForPitch(w.pitch).empty()) continue;
            // The smallest shift comes first, upward before downward. Buttons held from earlier
            // groups don't count as available, so a pitch may move further than one octave. If no
            // shift works, the pitch stays and place() reports the note as out of range.
            for (int shift : kShifts)
                if (someFree(m, w.pitch + shift, busy_)) {
                    moved.emplace_back(n, w.pitch);
                    w.pitch += shift;
                    break;
                }
        }

        // By pitch; notes that sound alike keep the order the onset groups give.
        NoteGroup& sorted = sorted_;  // kept from group to group, with its storage
        sorted.assign(group.begin(), group.end());
        // The index as last key leaves no two notes equal, so the unstable sort still has one
        // possible result.
        std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            const WorkNote& x = note(a);
            const WorkNote& y = note(b);
            return std::tie(x.pitch, x.tick, a) < std::tie(y.pitch, y.tick, b);
        });
        reduce(sorted);

        NoteGroup outOfRange;
        NoteGroup shifted;
        for (int n : sorted) place(n, m, outOfRange);
        for (auto [n, pitch] : moved) {
            if (note(n).assigned)
                shifted.push_back(n);
            else
                note(n).pitch = pitch;  // dropped: it keeps the pitch it had
        }
        addIssue(issues_, issue::kOutOfRange, IssueLevel::Error, notes_, outOfRange);
        addIssue(issues_, issue::kOctaveShift, IssueLevel::Warning, notes_, shifted);

        // Marked only after the whole group is placed, each until its note ends; locked notes are
        // included, since they count as assigned.
        for (int n : sorted)
            if (note(n).assigned) held_.hold(note(n).button, note(n).end());
        // A group that placed nothing keeps the older position, so the next one still has
        // something to measure from.
        if (last_ != kNoButton) previous_ = last_;
    }

private:
    WorkNote& note(int n) { return notes_[static_cast<std::size_t>(n)]; }

    void reduce(NoteGroup& sorted) {
        NoteGroup& unlocked = unlocked_;
        NoteGroup& locked = locked_;
        unlocked.clear();
        locked.clear();
        for (int n : sorted) (note(n).locked ? locked : unlocked).push_back(n);
        // Each held button and each locked note takes one finger: 5 fingers, 2 held and 1 locked
        // leave 2 for the other notes. The signed type lets the result fall below zero before it
        // is raised to 1, so one unlocked note is kept even in a full hand.
        long capacity = static_cast<long>(keyboard_.fingers().size()) - static_cast<long>(busy_.size()) -
                        static_cast<long>(locked.size());
        std::size_t keep = static_cast<std::size_t>(std::max(1L, capacity));
        if (unlocked.size() <= keep) return;
        NoteGroup dropped = thinOut(unlocked, keep);
        for (int n : dropped) note(n).unassign();
        addIssue(issues_, issue::kReduced, IssueLevel::Warning, notes_, dropped);
        std::vector<int> sortedDropped = dropped;
        // The dropped notes come in pitch order, while the binary search needs them by index.
        std::sort(sortedDropped.begin(), sortedDropped.end());
        std::erase_if(sorted, [&](int n) { return std::binary_search(sortedDropped.begin(), sortedDropped.end(), n); });
    }

    // Notes arrive from low to high, and each one placed becomes the reference for the next. A
    // locked note keeps its button and only blocks it for the others.
    void place(int n, const Mode& m, NoteGroup& outOfRange) {
        WorkNote& w = note(n);
        if (w.locked) {
            if (!contains(busy_, w.button)) busy_.push_back(w.button);
            if (w.button >= 0) last_ = w.button;
            return;
        }
        const std::vector<int>* sounding = &m.buttonsForPitch(w.pitch);
        if (sounding->empty()) {
            w.unassign();
            outOfRange.push_back(n);
            return;
        }
        int best = kNoButton;
        double bestCost = 0;
        // The first note of a group is measured from where the previous groups ended, later ones
        // from their neighbour in the chord.
        int reference = last_ != kNoButton ? last_ : previous_;
        for (int b : *sounding) {
            if (contains(busy_, b)) continue;
            double cost = costOf(m, b, reference);
            // On equal cost the button listed first for the pitch wins.
            if (best == kNoButton || cost < bestCost) {
                best = b;
                bestCost = cost;
            }
        }
        if (best == kNoButton) {
            // Two voices in unison share the button already held.
            w.assign(sounding->front());
            return;
        }
        w.assign(best);
        busy_.push_back(best);
        last_ = best;
    }

    // The straight-line distance from the reference plus a penalty for auxiliary rows: 3 across
    // and 4 up cost 5. At the very start there is no reference, so only the penalty tells buttons
    // apart.
    double costOf(const Mode& mode, int b, int reference) const {
        const Button& button = keyboard_.buttons()[static_cast<std::size_t>(b)];
        double cost = mode.isAuxiliaryRow(button.row) ? kAuxiliaryRowPenalty : 0;
        if (reference >= 0) {
            const Button& r = keyboard_.buttons()[static_cast<std::size_t>(reference)];
            cost += std::hypot(button.x - r.x, button.y - r.y);
        }
        return cost;
    }

    const Keyboard& keyboard_;
    std::vector<WorkNote>& notes_;
    std::vector<Issue>& issues_;
    HeldButtons held_;
    std::vector<int> busy_;  // held from earlier groups or taken in this one
    NoteGroup sorted_;
    NoteGroup unlocked_;
    NoteGroup locked_;
    // The button last used in the current group; previous_ is the same for the latest earlier
    // group that used one.
    int last_ = kNoButton;
    int previous_ = kNoButton;
};

}  // namespace

void assignMelodic(const Keyboard& keyboard, const ModeAt& modeAt, std::vector<WorkNote>& notes,
                   const std::vector<NoteGroup>& groups, std::vector<Issue>& issues) {
    MelodicAssigner assigner(keyboard, notes, issues);
    // The mode is asked once per group, at its first note, so a group is never split between two
    // modes.
    for (const NoteGroup& g : groups) {
        if (g.empty()) continue;
        assigner.group(g, modeAt(notes[static_cast<std::size_t>(g.front())].tick));
    }
}

}  // namespace plivora
