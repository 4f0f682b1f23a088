/*
 * Turns the project's notes into working copies, gives a hand to each active note that has none,
 * and groups notes that start together. prepareNotes comes first, since assignHands and the
 * hand-based onsetGroups read the active flag and hand it sets. The steps pass notes around as
 * indexes into one vector, so that vector must keep its order while any group is in use. The
 * copies also point at the source data inside the project, which therefore has to outlive them
 * unchanged.
 */
#include "arrange/hands.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace plivora {

namespace {

// What assignHands groups free notes by: the track, else the part and staff.
struct SourceGroupKey {
    // Tells track 0 apart from no track at all, since both leave the number at 0.
    bool hasTrack = false;
    int track = 0;
    // A view into the note's own source string, so a key is valid only as long as the project's
    // notes are.
    std::string_view part;
    int staff = 1;
    friend bool operator==(const SourceGroupKey&, const SourceGroupKey&) = default;
};

// A track number outranks part and staff. These are then set to fixed values, so two notes of
// track 3 compare equal even when their parts differ. Without a track, a missing staff counts as
// staff 1.
SourceGroupKey groupKeyOf(const WorkNote& note) {
    static const SourceRef kEmpty;
    const SourceRef& s = note.source ? *note.source : kEmpty;
    if (s.track) return {true, *s.track, {}, 1};
    return {false, 0, s.part ? std::string_view(*s.part) : std::string_view(), s.staff.value_or(1)};
}

// The plain mean over the notes, whatever their length: 60, 64 and 68 give 64. The group must not
// be empty, or the division yields no number; the callers pass only groups that received at least
// one note.
double averagePitch(const std::vector<WorkNote>& notes, const NoteGroup& group) {
    double sum = 0;
    for (int n : group) sum += notes[static_cast<std::size_t>(n)].pitch;
    return sum / static_cast<double>(group.size());
}

struct SourceGroup {
    SourceGroupKey key;
    NoteGroup notes;
    double average = 0;
};

// Groups come out in the order their first note appears, which later settles ties between equal
// averages. Neighbouring notes often share a source, so the group of the previous note is tried
// before the search over all groups.
std::vector<SourceGroup> groupBySource(const std::vector<WorkNote>& notes, const NoteGroup& free) {
    std::vector<SourceGroup> groups;
    std::size_t last = 0;
    for (int n : free) {
        SourceGroupKey key = groupKeyOf(notes[static_cast<std::size_t>(n)]);
        if (groups.empty() || !(groups[last].key == key)) {
            auto it = std::find_if(groups.begin(), groups.end(), [&](const SourceGroup& g) { return g.key == key; });
            if (it == groups.end()) {
                groups.push_back({key, {}, 0});
                it = groups.end() - 1;
            }
            // Kept as an index because adding a group can move the vector's storage and invalidate
            // iterators.
            last = static_cast<std::size_t>(it - groups.begin());
        }
        groups[last].notes.push_back(n);
    }
    for (auto& g : groups) g.average = averagePitch(notes, g.notes);
    return groups;
}

// Notes without a part are passed over, so they don't spoil the answer; when no note names a part
// the answer is false.
bool namesExactlyOnePart(const std::vector<WorkNote>& notes, const NoteGroup& free) {
    const std::string* first = nullptr;
    for (int n : free) {
        const SourceRef* s = notes[static_cast<std::size_t>(n)].source;
        if (!s || !s->part) continue;
        if (!first)
            first = &*s->part;
        else if (*first != *s->part)
            return false;
    }
    return first != nullptr;
}

void setHand(std::vector<WorkNote>& notes, const NoteGroup& group, Hand hand) {
    for (int n : group) notes[static_cast<std::size_t>(n)].hand = hand;
}

// The highest source takes the right hand; where it rests, the next highest
// source whose notes in that bar average at least the split pitch takes over.
void handsByHighestSource(std::vector<WorkNote>& notes, std::vector<SourceGroup>& groups, const BarIndex& bars) {
    std::size_t top = 0;
    // The strict comparison leaves a tie with the source that appeared first.
    for (std::size_t g = 1; g < groups.size(); ++g)
        if (groups[g].average > groups[top].average) top = g;
    std::unordered_set<Tick> claimed;
    // Every free note gets a hand here, and the loop over the other sources only turns some
    // left-hand bars to the right. A bar counts as claimed when a note of the top source starts in
    // it; one merely held over from the bar before does not claim it.
    for (std::size_t g = 0; g < groups.size(); ++g) setHand(notes, groups[g].notes, g == top ? Hand::R : Hand::L);
    for (int n : groups[top].notes) claimed.insert(bars.barOf(notes[static_cast<std::size_t>(n)].tick));

    std::vector<std::size_t> others;
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (g != top) others.push_back(g);
    // Higher averages get the first chance at each unclaimed bar, and the stable sort keeps equal
    // ones in order of appearance.
    std::stable_sort(others.begin(), others.end(),
                     [&](std::size_t a, std::size_t b) { return groups[a].average > groups[b].average; });

    for (std::size_t g : others) {
        std::vector<Tick> barOrder;
        std::unordered_map<Tick, NoteGroup> byBar;
        for (int n : groups[g].notes) {
            Tick bar = bars.barOf(notes[static_cast<std::size_t>(n)].tick);
            auto [it, added] = byBar.try_emplace(bar);
            if (added) barOrder.push_back(bar);
            it->second.push_back(n);
        }
        for (Tick bar : barOrder) {
            if (claimed.count(bar)) continue;
            const NoteGroup& inBar = byBar[bar];
            // A bar that fails stays unclaimed, so a later source may still take it. With the top
            // source silent in bar 5, a source playing 62 and 65 there averages 63.5, reaches 60
            // and takes the right hand; the sources after it keep the left in that bar.
            if (averagePitch(notes, inBar) < kSplitPitch) continue;
            claimed.insert(bar);
            setHand(notes, inBar, Hand::R);
        }
    }
}

}  // namespace

// Makes one copy per project note, in the same order, so a position in the result equals the
// note's index in the project.
std::vector<WorkNote> prepareNotes(const Project& project) {
    std::vector<WorkNote> out;
    out.reserve(project.notes.size());
    std::size_t i = 0;
    for (const Note& note : project.notes) {
        WorkNote w;
        w.index = i++;
        w.id = note.id;
        w.tick = note.tick;
        w.dur = note.dur;
        w.pitch = note.pitch;
        w.source = &note.source;
        w.fingering = note.fingering;
        if (note.isSkipped()) {
            w.hand.reset();
        } else if (note.ghost) {
            // A ghost's own hand wins; otherwise pitch 59 goes left and 60 goes right.
            w.hand = note.hand ? *note.hand : (note.pitch < kSplitPitch ? Hand::L : Hand::R);
        } else {
            w.hand = note.hand;
            w.active = true;
            // Only the finger is copied from the locked assignment, so the note already counts as
            // assigned while its button still has to be filled in.
            if (note.assignment && note.assignment->locked) {
                w.assigned = true;
                w.locked = true;
                w.finger = note.assignment->finger;
            }
        }
        out.push_back(w);
    }
    return out;
}

// Collects the free notes once and tries the rules from the most specific to the plainest; the
// first that applies decides for all of them. Notes that already have a hand are neither changed
// nor counted in the grouping.
void assignHands(std::vector<WorkNote>& notes, const BarIndex& bars, bool someSourceIsRight) {
    NoteGroup free;
    for (std::size_t n = 0; n < notes.size(); ++n)
        if (notes[n].active && !notes[n].hand) free.push_back(static_cast<int>(n));
    if (free.empty()) return;

    // With a source already chosen for the right hand, whatever is left undecided becomes
    // accompaniment.
    if (someSourceIsRight) {
        setHand(notes, free, Hand::L);
        return;
    }
    std::vector<SourceGroup> groups = groupBySource(notes, free);
    // Several groups under a single part name are taken as its staves: staff 1, or no staff, goes
    // right and any other staff goes left. With two part names, or none, the staff says little and
    // the average pitch decides instead.
    if (groups.size() >= 2 && namesExactlyOnePart(notes, free)) {
        for (int n : free) {
            const SourceRef* s = notes[static_cast<std::size_t>(n)].source;
            bool firstStaff = !s || !s->staff || *s->staff == 1;
            notes[static_cast<std::size_t>(n)].hand = firstStaff ? Hand::R : Hand::L;
        }
        return;
    }
    if (groups.size() >= 2) {
        handsByHighestSource(notes, groups, bars);
        return;
    }
    // Only one source remains, so there is nothing to compare and each note is split by its own
    // pitch.
    for (int n : free) {
        WorkNote& note = notes[static_cast<std::size_t>(n)];
        note.hand = note.pitch >= kSplitPitch ? Hand::R : Hand::L;
    }
}

// Takes the list by value because it is sorted in place. The order by tick puts the earliest note
// at the front of each group, and callers read a group's time from there.
std::vector<NoteGroup> onsetGroups(const std::vector<WorkNote>& notes, NoteGroup members) {
    auto earlier = [&](int a, int b) {
        const WorkNote& x = notes[static_cast<std::size_t>(a)];
        const WorkNote& y = notes[static_cast<std::size_t>(b)];
        return x.tick != y.tick ? x.tick < y.tick : x.pitch < y.pitch;
    };
    // The notes come in time order nearly always; then only the notes of
    // one tick may need ordering by pitch.
    auto tickOf = [&](int n) { return notes[static_cast<std::size_t>(n)].tick; };
    auto byTick = [&](int a, int b) { return tickOf(a) < tickOf(b); };
    if (!std::is_sorted(members.begin(), members.end(), byTick)) {
        std::stable_sort(members.begin(), members.end(), earlier);
    } else {
        for (auto run = members.begin(); run != members.end();) {
            auto end = std::find_if(run, members.end(), [&](int n) { return tickOf(n) != tickOf(*run); });
            if (end - run > 1 && !std::is_sorted(run, end, earlier)) std::stable_sort(run, end, earlier);
            run = end;
        }
    }
    // Where each group starts, then the groups at their final sizes.
    std::vector<std::size_t> starts;
    Tick first = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        Tick tick = tickOf(members[i]);
        // The distance is measured from the group's first note, not from the previous one, so a
        // run of close notes cannot stretch a group. Ticks 0, 20 and 30 give {0, 20} and {30}, as
        // 30 - 0 exceeds 24.
        if (starts.empty() || tick - first > kOnsetWindow) {
            starts.push_back(i);
            first = tick;
        }
    }
    // The end of the list closes the last group. For an empty list it is the only entry, and no
    // group results.
    starts.push_back(members.size());
    std::vector<NoteGroup> groups;
    groups.reserve(starts.size() - 1);
    for (std::size_t g = 0; g + 1 < starts.size(); ++g)
        groups.emplace_back(members.begin() + static_cast<std::ptrdiff_t>(starts[g]),
                            members.begin() + static_cast<std::ptrdiff_t>(starts[g + 1]));
    return groups;
}

std::vector<NoteGroup> onsetGroups(const std::vector<WorkNote>& notes, Hand hand) {
    NoteGroup members;
    for (std::size_t n = 0; n < notes.size(); ++n)
        if (notes[n].active && notes[n].hand == hand) members.push_back(static_cast<int>(n));
    return onsetGroups(notes, std::move(members));
}

}  // namespace plivora
