/*
 * Turns one hand's onset groups into events for the fingering search and writes the chosen buttons
 * and fingers back onto the notes. fingeringEvents merges the notes that share a button into one
 * press, and EventBuilder gives each press its attributes and the duplicate buttons it may move
 * to, asking ButtonTimes which of them are free. Note ids are stored in the same order as the
 * presses, and assignFingers relies on that order to bring each choice back to its notes.
 */
#include "arrange/fingers.h"

#include "arrange/held_buttons.h"
#include "arrange/held_fingers.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>

namespace plivora {

namespace {

// Where each button is pressed over the whole hand, to tell whether a
// duplicate button is free while a press is held.
class ButtonTimes {
public:
    // Takes the buttons as they are assigned when the hand is built, so it must be made before the
    // search's choices are written to the notes.
    ButtonTimes(std::size_t buttons, const std::vector<WorkNote>& notes, const std::vector<NoteGroup>& groups)
        : starts_(buttons + 1, 0) {
        // The button becomes an index into starts_, so unassigned notes and numbers outside the
        // keyboard are left out of both passes. The two passes must use the same test, or the
        // counts would not fit the spans placed.
        auto known = [&](const WorkNote& note) {
            return note.assigned && note.button >= 0 && static_cast<std::size_t>(note.button) < buttons;
        };
        // Counted first, then placed: one flat list, button after button.
        for (const NoteGroup& g : groups)
            for (int n : g)
                if (const WorkNote& note = notes[static_cast<std::size_t>(n)]; known(note))
                    ++starts_[static_cast<std::size_t>(note.button) + 1];
        // Counts were stored one place up, so the running sum leaves each button's first index in
        // its own slot: counts 2, 0, 1 give starts_ 0, 2, 2, 3.
        for (std::size_t b = 0; b < buttons; ++b) starts_[b + 1] += starts_[b];
        spans_.resize(starts_[buttons]);
        // Write positions are a copy, since starts_ must keep the bounds for the lookups.
        std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
        for (const NoteGroup& g : groups)
            for (int n : g)
                if (const WorkNote& note = notes[static_cast<std::size_t>(n)]; known(note))
                    spans_[next[static_cast<std::size_t>(note.button)]++] = {note.tick, note.end(), 0};
        auto earlier = [](const Span& a, const Span& b) { return a.start < b.start; };
        for (std::size_t b = 0; b < buttons; ++b) {
            auto first = spans_.begin() + static_cast<std::ptrdiff_t>(starts_[b]);
            auto last = spans_.begin() + static_cast<std::ptrdiff_t>(starts_[b + 1]);
            if (!std::is_sorted(first, last, earlier)) std::stable_sort(first, last, earlier);
            // The running maximum keeps a long early note visible behind a short later one. Spans
            // [0, 10) and [2, 4) both get reach 10, so a query for [5, 6) finds the button busy
            // although the last note to start ended at 4.
            Tick reach = std::numeric_limits<Tick>::min();
            for (auto s = first; s != last; ++s) s->reach = reach = std::max(reach, s->end);
        }
    }

    // Some note on the button sounds within [from, to): the latest end among
    // the notes starting before `to` lies after `from`.
    bool busy(int button, Tick from, Tick to) const {
        // The button is not checked here and must lie within the keyboard.
        auto first = spans_.begin() + static_cast<std::ptrdiff_t>(starts_[static_cast<std::size_t>(button)]);
        auto last = spans_.begin() + static_cast<std::ptrdiff_t>(starts_[static_cast<std::size_t>(button) + 1]);
        auto it = std::lower_bound(first, last, to, [](const Span& s, Tick t) { return s.start < t; });
        // Both ends are half-open: a note that ends exactly at `from` or starts exactly at `to`
        // leaves the button free. With no note starting before `to` there is no reach to read.
        return it != first && std::prev(it)->reach > from;
    }

private:
    struct Span {
        Tick start;
        Tick end;
        Tick reach;  // the latest end up to this span
    };
    std::vector<Span> spans_;
    std::vector<std::size_t> starts_;  // the spans of button b are [starts_[b], starts_[b + 1])
};

// The buttons of one onset group in order of first appearance, with their
// notes. Groups are small; a hash index joins in for the rare huge one. One
// instance serves every group of a hand, keeping its storage.
class GroupButtons {
public:
    // Unassigned notes are passed over, so a group can end up with no buttons at all. Lists in
    // `members` past buttons.size() are leftovers of earlier groups, kept for their storage and
    // cleared when a slot is used again.
    void reset(const std::vector<WorkNote>& notes, const NoteGroup& group) {
        buttons.clear();
        index_.clear();
        for (int n : group) {
            const WorkNote& note = notes[static_cast<std::size_t>(n)];
            if (!note.assigned) continue;
            std::optional<std::size_t> slot = find(note.button);
            if (!slot) {
                slot = buttons.size();
                buttons.push_back(note.button);
                if (members.size() < buttons.size()) members.emplace_back();
                members[*slot].clear();
                // The 17th button finds the index empty and enters all 17; each later one enters
                // only itself. The index is thus either empty or complete.
                if (!index_.empty() || buttons.size() > kLinear)
                    for (std::size_t k = index_.size(); k < buttons.size(); ++k) index_.emplace(buttons[k], k);
            }
            members[*slot].push_back(n);
        }
    }

    // A non-empty index holds every button of the group, so a miss there is final and needs no
    // linear search.
    std::optional<std::size_t> find(int button) const {
        if (!index_.empty()) {
            auto it = index_.find(button);
            return it == index_.end() ? std::nullopt : std::optional<std::size_t>(it->second);
        }
        auto it = std::find(buttons.begin(), buttons.end(), button);
        return it == buttons.end() ? std::nullopt
                                   : std::optional<std::size_t>(static_cast<std::size_t>(it - buttons.begin()));
    }
    bool contains(int button) const { return find(button).has_value(); }

    std::vector<int> buttons;
    std::vector<NoteGroup> members;  // the first buttons.size() are this group's

private:
    static constexpr std::size_t kLinear = 16;
    std::unordered_map<int, std::size_t> index_;
};

// Builds the presses of one hand. It holds references to its inputs and a plain pointer to the
// arena, so all of them must outlive it.
class EventBuilder {
public:
    EventBuilder(const Keyboard& keyboard, const std::vector<WorkNote>& notes, const ResolvedFingering& preferences,
                 const FingeringWeights& weights, const ButtonTimes& times, std::pmr::memory_resource* arena)
        : keyboard_(keyboard),
          notes_(notes),
          preferences_(preferences),
          weights_(weights),
          times_(times),
          arena_(arena) {
        if (keyboard.kind() == KeyboardKind::Chromatic && keyboard.rowFingers() && !keyboard.rowFingers()->empty())
            freeThumbRow_ = keyboard.rowFingers()->begin()->first;
    }

    // A button's attributes depend on the button and the mode only; the
    // builder keeps those of the mode it saw last.
    const PressButton& attributes(int button, const Mode* mode) {
        // A button outside the keyboard has no position or sound to look up. It gets default
        // attributes and tag 0, with its number kept.
        if (button < 0 || static_cast<std::size_t>(button) >= keyboard_.buttons().size()) {
            unknown_ = PressButton{};
            unknown_.button = button;
            return unknown_;
        }
        // cachedMode_ starts out null, so a first call with a null mode would match it; the test
        // for an empty list makes that call fill the cache too. The returned reference lasts only
        // until the cache is refilled, so callers copy it.
        if (mode != cachedMode_ || known_.empty()) {
            cachedMode_ = mode;
            // Must be set before computeAttributes runs, which builds the tags from it.
            modeTag_ = tagOf(mode);
            known_.assign(keyboard_.buttons().size(), std::nullopt);
        }
        auto& slot = known_[static_cast<std::size_t>(button)];
        if (!slot) slot = computeAttributes(button, mode);
        return *slot;
    }

    // The high word of the tags of a mode's buttons: its place among the
    // keyboard's modes, counted so that no mode makes 0; 0 for a mode the
    // keyboard does not hold, whose buttons go untagged.
    std::uint64_t tagOf(const Mode* mode) const {
        if (mode == nullptr) return std::uint64_t{1} << 32;
        const auto& modes = keyboard_.modes();
        // std::less orders pointers even when they belong to different arrays, which the plain
        // operator does not promise.
        std::less<const Mode*> before;
        if (before(mode, modes.data()) || !before(mode, modes.data() + modes.size())) return 0;
        // The mode at index 3 gives the high word 5, so its button 7 is tagged (5 << 32) | 7. High
        // word 1 is kept for a null mode.
        return static_cast<std::uint64_t>(2 + (mode - modes.data())) << 32;
    }

    PressButton computeAttributes(int button, const Mode* mode) const {
        PressButton pb;
        pb.button = button;
        // A modeTag_ of 0 must leave the whole tag 0; the button number alone would look the same
        // in different modes.
        if (modeTag_ != 0) pb.tag = modeTag_ | static_cast<std::uint32_t>(button);
        const Button& b = keyboard_.buttons()[static_cast<std::size_t>(button)];
        pb.x = b.x;
        pb.y = b.y;
        pb.row = b.row;
        pb.black = b.shape == Shape::Black;
        if (freeThumbRow_ != 0) pb.thumbClass = b.row == freeThumbRow_ ? ThumbClass::Free : ThumbClass::Rare;
        // With no mode or no sound on the button, it keeps home 0 and no finger costs.
        const ButtonSound* sound = mode ? mode->soundAt(static_cast<std::size_t>(button)) : nullptr;
        if (sound) {
            if (sound->role == Role::Note && keyboard_.rowFingers()) {
                auto home = keyboard_.rowFingers()->find(b.row);
                if (home != keyboard_.rowFingers()->end()) pb.home = home->second;
            }
            pb.fingerCosts = stradellaFingerCosts(sound->role);
        }
        return pb;
    }

    // Needs at least one member. The first note supplies the pitch and the written finger; the end
    // is the latest of all members.
    EventPress press(int button, const NoteGroup& members, Tick tick, const Mode* mode,
                     const GroupButtons& eventButtons) {
        const WorkNote& first = notes_[static_cast<std::size_t>(members.front())];
        // The options take the arena here because assigning to a pmr vector later would not change
        // its memory resource.
        EventPress p{.at = {}, .written = {}, .lockedFinger = {}, .options = std::pmr::vector<PressButton>(arena_)};
        p.at = attributes(button, mode);
        p.pitch = first.pitch;
        p.tick = tick;
        bool samePitch = true;
        bool anyLocked = false;
        for (int n : members) {
            const WorkNote& note = notes_[static_cast<std::size_t>(n)];
            p.end = std::max(p.end, note.end());
            // Notes of different pitch on one button rule out a move: a duplicate is looked up by
            // the first note's pitch only.
            samePitch = samePitch && note.pitch == first.pitch;
            anyLocked = anyLocked || note.locked;
            // A lock on any note of the press holds its finger, not only the first's.
            if (note.locked && note.finger && !p.lockedFinger) p.lockedFinger = note.finger;
        }
        if (preferences_.written == WrittenPreference::File) p.written = first.fingering;
        // Comes after the loop because the check for free buttons needs the final p.end. Without
        // options the press keeps its button, as it does when any of its notes is locked.
        if (!anyLocked && samePitch && mode) addOptions(p, first.tick, button, mode, eventButtons);
        return p;
    }

private:
    void addOptions(EventPress& p, Tick from, int own, const Mode* mode, const GroupButtons& eventButtons) {
        auto& out = p.options;
        const auto& sounding = mode->buttonsForPitch(p.pitch);
        if (sounding.size() < 2) return;
        // The arena is monotonic and gives nothing back until it is destroyed, so a list that grew
        // step by step would leave its old buffers behind.
        out.reserve(sounding.size());
        for (int b : sounding) {
            // The press's own button is let through first, since its own note would make it count
            // as busy. Any other must be neither pressed in this event nor sounding while the
            // press is held.
            bool usable = b == own || (!eventButtons.contains(b) && !times_.busy(b, from, p.end));
            if (!usable) continue;
            // A copy, so that the price stays out of the cached attributes, which also serve as
            // `at` with cost 0. The press's own button pays the price too if it lies in an
            // auxiliary row.
            PressButton candidate = attributes(b, mode);
            candidate.cost = mode->isAuxiliaryRow(candidate.row) ? weights_.auxRows : 0;
            out.push_back(candidate);
        }
        // One candidate is no choice, and an empty list is how a press says it has none.
        if (out.size() < 2) out.clear();
    }

    const Keyboard& keyboard_;
    const std::vector<WorkNote>& notes_;
    const ResolvedFingering& preferences_;
    const FingeringWeights& weights_;
    const ButtonTimes& times_;
    std::pmr::memory_resource* arena_;
    int freeThumbRow_ = 0;  // the row where the thumb is at home; 0 on keyboards without one
    const Mode* cachedMode_ = nullptr;
    std::uint64_t modeTag_ = 0;                      // tagOf(cachedMode_)
    std::vector<std::optional<PressButton>> known_;  // by button, in cachedMode_
    PressButton unknown_;
};

constexpr std::size_t kFewPresses = 16;

}  // namespace

// Events follow the order of the groups, and a group without assigned notes yields none. Events
// and groups therefore need not share indices.
FingeringInput fingeringEvents(const Keyboard& keyboard, const ModeAt& modeAt, const std::vector<WorkNote>& notes,
                               const std::vector<NoteGroup>& groups, const ResolvedFingering& preferences,
                               const FingeringWeights& weights, std::vector<Issue>& issues) {
    FingeringInput input;
    ButtonTimes times(keyboard.buttons().size(), notes, groups);
    // The arena lives on the heap behind a unique_ptr, so its address, which the presses keep,
    // survives the return of `input`.
    EventBuilder builder(keyboard, notes, preferences, weights, times, input.arena.get());
    HeldButtons held(keyboard.buttons().size());
    GroupButtons slots;
    std::vector<std::size_t> order;
    input.events.reserve(groups.size());
    input.pressEnds.reserve(groups.size());
    input.noteIds.reserve(notes.size());
    for (const NoteGroup& group : groups) {
        slots.reset(notes, group);
        // Both refer to storage that the next reset overwrites. Index `members` only below
        // buttons.size().
        const std::vector<int>& buttons = slots.buttons;
        const std::vector<NoteGroup>& members = slots.members;
        if (buttons.empty()) continue;
        Tick tick = notes[static_cast<std::size_t>(group.front())].tick;

        // A button still held counts once, however many notes hold it.
        std::size_t still = 0;
        // Buttons this group presses again are not counted twice: 3 pressed and 3 held with one in
        // common need 5 fingers, not 6.
        for (int b : held.heldAfter(tick))
            if (!slots.contains(b)) ++still;
        // The issue is only recorded; the group still becomes an event.
        if (buttons.size() + still > keyboard.fingers().size())
            addIssue(issues, issue::kTooManyNotes, IssueLevel::Error, notes, group);

        order.resize(buttons.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            order[k] = k;
            Tick end = 0;
            for (int n : members[k]) end = std::max(end, notes[static_cast<std::size_t>(n)].end());
            held.hold(buttons[k], end);
        }
        // A negative button number has no place on the keyboard and sorts as y 0.
        auto yOf = [&](int b) { return b >= 0 ? keyboard.buttons()[static_cast<std::size_t>(b)].y : 0.0; };
        auto below = [&](std::size_t a, std::size_t b) { return yOf(buttons[a]) < yOf(buttons[b]); };
        // A hand's few presses sort in place; a stable sort would take a buffer for each.
        if (order.size() <= kFewPresses) {
            // Swapping only when strictly below keeps presses of equal y in order of first
            // appearance, as the stable sort does, so the size of a group does not affect the
            // result. For y values 3, 1, 2 the order becomes 1, 2, 0.
            for (std::size_t i = 1; i < order.size(); ++i)
                for (std::size_t j = i; j > 0 && below(order[j], order[j - 1]); --j) std::swap(order[j], order[j - 1]);
        } else {
            std::stable_sort(order.begin(), order.end(), below);
        }

        const Mode* mode = modeAt(tick);
        FingeringEvent event{tick, std::pmr::vector<EventPress>(input.arena.get())};
        event.presses.reserve(order.size());
        // Presses and note ids must be appended in the same sorted order. If the first event has
        // presses of 2 notes and 1 note, pressEnds begins 2, 3 and noteIds holds 3 entries.
        for (std::size_t k : order) {
            event.presses.push_back(builder.press(buttons[k], members[k], tick, mode, slots));
            input.noteIds.insert(input.noteIds.end(), members[k].begin(), members[k].end());
            input.pressEnds.push_back(input.noteIds.size());
        }
        input.events.push_back(std::move(event));
    }
    return input;
}

std::shared_ptr<const SearchMemo> assignFingers(const Keyboard& keyboard, const ModeAt& modeAt,
                                                std::vector<WorkNote>& notes, const std::vector<NoteGroup>& groups,
                                                const ResolvedFingering& preferences, std::vector<Issue>& issues,
                                                const SearchMemo* previous) {
    FingeringWeights weights = fingeringWeights(keyboard, preferences);
    FingeringInput input = fingeringEvents(keyboard, modeAt, notes, groups, preferences, weights, issues);
    // The notes are left as they were, but issues found while building the events are already
    // recorded.
    if (input.events.empty() || keyboard.fingers().empty()) return nullptr;
    FingeringRun run = optimiseFingering(input.events, keyboard.fingers(), weights, previous, &keyboard);
    auto& choices = run.choices;
    // Has to come before the choices are copied to the notes, so that what it changes reaches
    // them.
    freeHeldFingers(input.events, keyboard.fingers(), choices);
    // The table holds the presses in the order of the input's press notes.
    std::span<const PressChoice> all = choices.all();
    for (std::size_t press = 0; press < all.size(); ++press) {
        std::size_t begin = press == 0 ? 0 : input.pressEnds[press - 1];
        for (std::size_t i = begin; i < input.pressEnds[press]; ++i) {
            WorkNote& note = notes[static_cast<std::size_t>(input.noteIds[i])];
            // Every note of the press gets the same button and finger. The button may be a
            // duplicate that the search preferred to the assigned one.
            note.button = all[press].button;
            note.finger = all[press].finger;
        }
    }
    // A member of a local is not moved on return by itself; the explicit move avoids a needless
    // change of the reference count.
    return std::move(run.memo);
}

}  // namespace plivora
