/*
 * Repairs a project in rounds until no errors are left, no step applies or the limit of rounds is
 * reached. Each round makes one kind of change and then arranges and validates again, since a
 * change can cure or cause other errors. Shortening held notes comes first, then moving notes by
 * octaves; notes are skipped only when neither applies. The steps leave locked notes alone, and
 * the input project stays as it is because each round builds a new one.
 */
#include "editor/workflows/make_playable.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "arrange/arranger.h"
#include "player/player_document.h"
#include "player/shown_issues.h"

namespace plivora {

namespace {

constexpr int kMaxRounds = 16;

// These codes mean that a hand has too much to do at one moment, so changing a neighbouring note
// can help. Other codes are treated as errors of the named notes themselves.
bool isCrowding(const std::string& code) {
    return code == "too-many-notes" || code == "too-many-buttons" || code == "finger-conflict" ||
           code == "button-overlap";
}

// Warnings are left out, so they neither cause a change nor keep the rounds going.
std::vector<ShownIssue> errorsOf(const Project& project) {
    BuiltPlayerDocument built = buildPlayerDocument(project);
    std::vector<ShownIssue> errors;
    for (ShownIssue& issue : shownIssues(project, built.document, built.issues))
        if (issue.level == IssueLevel::Error) errors.push_back(std::move(issue));
    return errors;
}

// A note without an assignment is not locked. Locked notes still count as occupying the hand when
// skipsFor works out how many must go.
bool locked(const Note& n) { return n.assignment && n.assignment->locked; }
// The per-hand methods of Round dereference `hand`, so callers test a note with this first.
bool sounds(const Note& n) { return n.hand && !n.isSkipped() && !n.ghost; }

// The notes of one round, by id and by hand in order of onset.
class Round {
public:
    // Keeps a reference to the project and pointers to its notes, so the project must outlive the
    // Round. The index by id covers all notes; the lists by hand hold only sounding ones, the left
    // hand at 1 and the right at 0.
    explicit Round(const Project& project) : project_(project) {
        for (std::size_t i = 0; i < project.notes.size(); ++i) {
            const Note& n = project.notes[i];
            index_[n.id] = i;
            if (sounds(n)) byHand_[*n.hand == Hand::L].push_back(&n);
        }
        // heldAt and doubled break off early and onsetOf searches by bisection, all of which
        // relies on this order.
        for (auto& list : byHand_)
            std::stable_sort(list.begin(), list.end(), [](const Note* a, const Note* b) { return a->tick < b->tick; });
    }

    const Note* note(int id) const {
        auto found = index_.find(id);
        return found == index_.end() ? nullptr : &project_.notes[found->second];
    }
    std::size_t fingers(Hand hand) const {
        return project_.instrument ? project_.instrument->hand(hand).fingers().size() : 5;
    }
    // Notes of the hand still sounding when `at` begins, begun before it.
    std::vector<const Note*> heldAt(const Note& at) const {
        std::vector<const Note*> held;
        for (const Note* n : byHand_[*at.hand == Hand::L]) {
            if (n->tick >= at.tick) break;
            // A note with tick 0 and end 480 is held at 240 but not at 480, where its finger is
            // free again.
            if (n->end() > at.tick) held.push_back(n);
        }
        return held;
    }
    // Notes of the hand beginning together with `at`.
    std::vector<const Note*> onsetOf(const Note& at) const {
        const auto& list = byHand_[*at.hand == Hand::L];
        auto first =
            std::lower_bound(list.begin(), list.end(), at.tick, [](const Note* n, Tick t) { return n->tick < t; });
        std::vector<const Note*> group;
        // A sounding `at` is in its own group, so the size of the group already counts it.
        for (auto it = first; it != list.end() && (*it)->tick == at.tick; ++it) group.push_back(*it);
        return group;
    }
    // Another note of the hand doubles this one: the same pitch class,
    // sounding at the same time.
    bool doubled(const Note& n) const {
        for (const Note* other : byHand_[*n.hand == Hand::L]) {
            if (other->tick >= n.end()) break;
            // Overlapping is enough; the two need not begin together. Pitches 48 and 60 match, as
            // both leave 0 when divided by 12.
            if (other != &n && other->end() > n.tick && other->pitch % 12 == n.pitch % 12) return true;
        }
        return false;
    }

private:
    const Project& project_;
    std::map<int, std::size_t> index_;
    std::vector<const Note*> byHand_[2];
};

// Where a finger is needed for a crowded note, the notes held from before
// are cut at its onset: those that share its finger or button when that is
// the conflict, otherwise as many as the hand must free, the longest held
// first.
std::map<int, Tick> cutsFor(const Round& round, const std::vector<ShownIssue>& errors) {
    std::map<int, Tick> cuts;  // id -> new duration
    for (const ShownIssue& issue : errors) {
        if (!isCrowding(issue.code)) continue;
        for (int id : issue.noteIds) {
            const Note* n = round.note(id);
            if (!n || !sounds(*n)) continue;
            std::vector<const Note*> held = round.heldAt(*n);
            // When only locked notes are held there is nothing to cut, and the error is left to
            // the later steps.
            std::erase_if(held, [](const Note* h) { return locked(*h); });
            if (held.empty()) continue;
            std::vector<const Note*> cut;
            if (issue.code == "finger-conflict" || issue.code == "button-overlap") {
                for (const Note* h : held)
                    if (h->assignment && n->assignment &&
                        (issue.code == "finger-conflict" ? h->assignment->finger == n->assignment->finger
                                                         : h->assignment->button == n->assignment->button))
                        cut.push_back(h);
            }
            // Either the error is one of number or no held note shares the finger or button. The
            // front of `held` began earliest, so it goes first. With 3 held, 3 beginning and 5
            // fingers, 1 is cut; when the count already fits, 1 is still cut so that the hand gets
            // some room.
            if (cut.empty()) {
                std::size_t group = round.onsetOf(*n).size();
                std::size_t limit = round.fingers(*n->hand);
                std::size_t need = held.size() + group > limit ? held.size() + group - limit : 1;
                cut.assign(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(std::min(need, held.size())));
            }
            for (const Note* h : cut) {
                Tick dur = n->tick - h->tick;
                auto [it, fresh] = cuts.emplace(h->id, dur);
                // A note held across several crowded onsets takes the earliest cut: begun at 0 and
                // cut at both 480 and 240, it keeps a duration of 240.
                if (!fresh) it->second = std::min(it->second, dur);
            }
        }
    }
    return cuts;
}

// Which notes of a crowded onset go: the fewest that fit the hand, chosen
// by what a player misses least.
std::set<int> skipsFor(const Round& round, const std::vector<ShownIssue>& errors) {
    std::set<int> skips;
    std::set<std::pair<int, Tick>> done;  // hand, onset
    for (const ShownIssue& issue : errors) {
        const Note* first = nullptr;
        // The first sounding note of the issue gives the hand, and for crowding also the onset,
        // that the rest is worked out from.
        for (int id : issue.noteIds)
            if (const Note* n = round.note(id); n && sounds(*n)) {
                first = n;
                break;
            }
        if (!first) continue;
        Hand hand = *first->hand;
        std::vector<const Note*> candidates;
        std::size_t need = 1;
        if (isCrowding(issue.code)) {
            // Several crowding errors can fall on one onset. The result depends only on hand and
            // onset, so working it out again would give the same skips.
            if (!done.insert({hand == Hand::L, first->tick}).second) continue;
            std::vector<const Note*> group = round.onsetOf(*first);
            std::size_t held = round.heldAt(*first).size();
            std::size_t limit = round.fingers(hand);
            // Held notes occupy fingers too: 2 held and 5 beginning on 5 fingers make 2 skips
            // necessary.
            need = held + group.size() > limit ? held + group.size() - limit : 1;
            candidates = group;
        } else {
            for (int id : issue.noteIds)
                if (const Note* n = round.note(id); n && sounds(*n)) candidates.push_back(n);
            // Outside crowding, each sounding note the error names is to go, unless it is locked.
            need = candidates.size();
        }
        std::erase_if(candidates, [](const Note* n) { return locked(*n); });
        if (candidates.empty()) continue;
        // The melody (the highest right-hand note) and the bass (the lowest
        // left-hand note) of the onset go last.
        const Note* outer = *std::max_element(candidates.begin(), candidates.end(), [&](const Note* a, const Note* b) {
            return hand == Hand::R ? a->pitch < b->pitch : a->pitch > b->pitch;
        });
        using Rank = std::tuple<bool, bool, Tick, int>;
        // The lowest rank is skipped first: inner notes before the outer one, doubled before
        // undoubled, short before long, then the lower pitch in the right hand or the higher in
        // the left. For right-hand notes 60, 64, 67 and 72 of equal length, 72 is the outer one
        // and 60 goes first because 72 doubles it, followed by 64 and 67.
        std::vector<std::pair<Rank, const Note*>> ranked;
        for (const Note* n : candidates)
            ranked.push_back({{n == outer, !round.doubled(*n), n->dur, hand == Hand::R ? n->pitch : -n->pitch}, n});
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t k = 0; k < ranked.size(); ++k) candidates[k] = ranked[k].second;
        // The outer voice is skipped only for an error of its own.
        if (isCrowding(issue.code) && candidates.size() > 1) candidates.pop_back();
        // With the outer note taken out, fewer candidates than `need` may remain; whatever error
        // is left comes back in the next round.
        for (std::size_t k = 0; k < candidates.size() && k < need; ++k) skips.insert(candidates[k]->id);
    }
    return skips;
}

// Out-of-range notes that an octave brings onto the hand's keyboard.
std::map<int, int> movesFor(const Project& project, const Round& round, const std::vector<ShownIssue>& errors) {
    std::map<int, int> moves;  // id -> new pitch
    if (!project.instrument) return moves;
    for (const ShownIssue& issue : errors) {
        if (issue.code != "out-of-range") continue;
        for (int id : issue.noteIds) {
            const Note* n = round.note(id);
            if (!n || !sounds(*n) || locked(*n)) continue;
            const Keyboard& keyboard = project.instrument->hand(*n->hand);
            // The right hand is tried in the first mode of its keyboard, the left in the mode in
            // force at the note.
            std::string mode = *n->hand == Hand::R ? (keyboard.modes().empty() ? "" : keyboard.modes().front().id)
                                                   : leftModeAt(project, n->tick);
            // One octave is tried before two, and up before down; the first pitch with a button
            // wins. For pitch 110 the order is 122, 98, 134 and 86, where 134 is passed over as
            // above 127.
            for (int shift : {12, -12, 24, -24}) {
                int pitch = n->pitch + shift;
                if (pitch < 0 || pitch > 127 || buttonsSounding(keyboard, mode, pitch).empty()) continue;
                moves[id] = pitch;
                break;
            }
        }
    }
    return moves;
}

// Offers each note to `change` by its index on a copy of the project, then arranges the result, so
// the next validation sees buttons and fingers that fit the changed notes.
template <class Change>
ProjectPtr changed(const ProjectPtr& project, const Change& change) {
    Project next = *project;
    NoteList::Editor notes(project->notes);
    for (std::size_t i = 0; i < notes.size(); ++i) change(notes, i);
    next.notes = notes.finish();
    return arrange(std::make_shared<const Project>(std::move(next)));
}

}  // namespace

PlayableResult makePlayable(const ProjectPtr& project) {
    PlayableResult result{project, {}};
    std::vector<ShownIssue> errors = errorsOf(*project);
    result.report.errorsBefore = static_cast<int>(errors.size());
    std::set<int> shortened, skipped, moved;
    ProjectPtr p = project;
    for (int round = 0; round < kMaxRounds && !errors.empty(); ++round) {
        // Points into the project that `p` holds now. Once `p` is replaced below it must not be
        // used again, which is why the changes work from ids.
        Round notes(*p);
        if (auto cuts = cutsFor(notes, errors); !cuts.empty()) {
            p = changed(p, [&](NoteList::Editor& list, std::size_t i) {
                auto cut = cuts.find(list[i].id);
                if (cut != cuts.end() && cut->second > 0 && cut->second < list[i].dur) {
                    list.mut(i).dur = cut->second;
                    shortened.insert(list[i].id);
                }
            });
        } else if (auto moves = movesFor(*p, notes, errors); !moves.empty()) {
            p = changed(p, [&](NoteList::Editor& list, std::size_t i) {
                auto move = moves.find(list[i].id);
                if (move == moves.end()) return;
                list.mut(i).pitch = move->second;
                moved.insert(list[i].id);
            });
        } else if (auto skips = skipsFor(notes, errors); !skips.empty()) {
            p = changed(p, [&](NoteList::Editor& list, std::size_t i) {
                if (!skips.count(list[i].id)) return;
                // The note stays in the project, but sounds() leaves it out from the next round
                // on.
                list.mut(i).skipped = true;
                skipped.insert(list[i].id);
            });
        } else {
            break;  // nothing left that these steps can change
        }
        // Must follow each change, because the old errors describe the project before it.
        errors = errorsOf(*p);
    }
    // A moved note that was skipped later counts as skipped only.
    for (int id : skipped) moved.erase(id);
    // The sets count a note once however many rounds touched it. A note shortened and later
    // skipped counts under both.
    result.report = {static_cast<int>(shortened.size()), static_cast<int>(skipped.size()),
                     static_cast<int>(moved.size()), result.report.errorsBefore, static_cast<int>(errors.size())};
    if (result.report.errorsBefore > 0) result.project = p;
    return result;
}

void makePlayableCommand(EditorState& state) {
    // Needs a project to be open, since makePlayable dereferences it at once. All rounds together
    // become a single edit.
    PlayableResult result = makePlayable(state.project());
    state.applyEdit(result.project);
    state.report(
        MessageKind::Info, "madePlayable",
        {{"shortened", std::to_string(result.report.shortened)}, {"skipped", std::to_string(result.report.skipped)}});
}

}  // namespace plivora
