/*
 * Changes which hand plays notes and which mode the left-hand keyboard is in. Each operation
 * exists twice: an inner one builds a changed copy of the project, and an outer one of the same
 * name passes it to `finishEdit`, which compares, re-arranges and keeps the old pointer if nothing
 * came of it. Where a note's hand or skipping changes, its assignment is cleared, so that the
 * arranger chooses afresh.
 */
#include "edit/hand_operations.h"

#include <algorithm>
#include <unordered_set>

#include "arrange/bar_index.h"
#include "edit/edit_result.h"

namespace plivora {

namespace {

// Calls `change` once for each note whose id is listed, asking for write access to those notes
// only. Unknown and repeated ids do no harm.
template <class Change>
Project changeNotes(const Project& project, const std::vector<int>& ids, Change change) {
    std::unordered_set<int> wanted(ids.begin(), ids.end());
    Project out = project;
    NoteList::Editor editor(project.notes);
    for (std::size_t i = 0; i < editor.size(); ++i)
        if (wanted.count(editor[i].id)) change(editor.mut(i));
    out.notes = editor.finish();
    return out;
}

// A source without an entry counts as `Auto`, so a missing entry and a stored `Auto` compare as
// equal.
SourceHand choiceOf(const std::map<std::string, SourceHand>& choices, const std::string& key) {
    auto it = choices.find(key);
    return it == choices.end() ? SourceHand::Auto : it->second;
}

// The bar starts at which the mode in force can differ from the bar before:
// bar 1, and the first bar starting at or after each change.
std::vector<Tick> barsWhereModeMayChange(const Project& project, const BarIndex& bars, Tick clicked, Tick last) {
    // The bar after the clicked one is needed to return to the mode that was in force there.
    std::vector<Tick> out{1, clicked, clicked + 1};
    for (const LeftModeChange& c : project.leftMode.get()) {
        Tick bar = bars.barOf(c.tick);
        // A change in the middle of bar 3 shows first at the start of bar 4; one exactly on its
        // bar line counts for bar 3.
        out.push_back(bars.barStart(bar) >= c.tick ? bar : bar + 1);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    std::erase_if(out, [last](Tick bar) { return bar < 1 || bar > last; });
    return out;
}

Project setHand(const Project& project, const std::vector<int>& ids, Hand hand) {
    return changeNotes(project, ids, [hand](Note& note) {
        note.hand = hand;
        if (note.skipped) note.skipped = false;
        note.assignment.reset();
    });
}

Project setSkipped(const Project& project, const std::vector<int>& ids, bool skipped) {
    return changeNotes(project, ids, [skipped](Note& note) {
        // Works both ways: a note taken back into play also starts without a hand or assignment.
        note.skipped = skipped;
        note.hand.reset();
        note.assignment.reset();
    });
}

Project setLeftSystem(const Project& project, LeftSystem system) {
    if (project.leftSystem.value_or(LeftSystem::Auto) == system) return project;  // absent means auto
    Project out = project;
    out.leftSystem = system;
    // Any system but the manual one discards the mode changes set by hand.
    if (system != LeftSystem::Manual) out.leftMode = std::vector<LeftModeChange>{};
    return out;
}

Project switchBarMode(const Project& project, Tick bar) {
    const auto& modes = project.instrument->leftHand.modes();
    if (modes.size() < 2 || bar < 1) return project;
    BarIndex bars(project.ppq, project.timeSignatures.get());
    Tick latestEnd = 0;
    for (const Note& n : project.notes) latestEnd = std::max(latestEnd, n.end());
    // Never less than `bar`, so a bar after the last note can be switched too.
    Tick last = std::max(bar, bars.barOf(latestEnd));

    // Walking only the bars where the mode can change gives the same list as
    // walking every bar, without a walk as long as the piece.
    std::vector<LeftModeChange> changes;
    for (Tick b : barsWhereModeMayChange(project, bars, bar, last)) {
        Tick start = bars.barStart(b);
        std::string mode = leftModeAt(project, start);
        if (b == bar) {
            // The first mode with another id: with modes a, b and c, a switches to b, while b and
            // c both switch to a.
            auto other = std::find_if(modes.begin(), modes.end(), [&](const Mode& m) { return m.id != mode; });
            if (other == modes.end()) return project;  // every mode is this one: nothing to switch to
            mode = other->id;
        }
        // Only real changes are kept. With mode a throughout and bar 3 clicked in a longer piece,
        // bars 1, 3 and 4 give a, b, a.
        if (changes.empty() || changes.back().mode != mode) changes.push_back({start, std::move(mode)});
    }
    Project out = project;
    out.leftSystem = LeftSystem::Manual;
    out.leftMode = std::move(changes);
    return out;
}

Project applySourceHands(const Project& project, const std::map<std::string, SourceHand>& choices) {
    Project out = project;
    NoteList::Editor editor(project.notes);
    for (std::size_t i = 0; i < editor.size(); ++i) {
        std::string key = sourceKey(editor[i].source);
        SourceHand now = choiceOf(choices, key);
        // Notes of a source whose choice stays the same are left alone, so hands set on them one
        // by one survive.
        if (now == choiceOf(project.sourceHands, key)) continue;
        Note& note = editor.mut(i);
        note.assignment.reset();
        note.skipped = now == SourceHand::Skip;
        // Stays empty for `Auto` and `Skip`.
        note.hand.reset();
        if (now == SourceHand::R) note.hand = Hand::R;
        if (now == SourceHand::L) note.hand = Hand::L;
    }
    out.notes = editor.finish();
    // Replaces the whole map, and the next call compares against it.
    out.sourceHands = choices;
    return out;
}

}  // namespace

ProjectPtr setHand(const ProjectPtr& project, const std::vector<int>& ids, Hand hand) {
    return finishEdit(project, setHand(*project, ids, hand), Rearrange::Yes);
}
ProjectPtr setSkipped(const ProjectPtr& project, const std::vector<int>& ids, bool skipped) {
    return finishEdit(project, setSkipped(*project, ids, skipped), Rearrange::Yes);
}
ProjectPtr setLeftSystem(const ProjectPtr& project, LeftSystem system) {
    return finishEdit(project, setLeftSystem(*project, system), Rearrange::Yes);
}
ProjectPtr switchBarMode(const ProjectPtr& project, Tick bar) {
    return finishEdit(project, switchBarMode(*project, bar), Rearrange::Yes);
}
ProjectPtr applySourceHands(const ProjectPtr& project, const std::map<std::string, SourceHand>& choices) {
    return finishEdit(project, applySourceHands(*project, choices), Rearrange::Yes);
}

}  // namespace plivora
