/*
 * Sorts the staves of a score into parts and numbers them from 1 within each part, so that notes
 * and sources name them alike. The constructor does all the work: it gathers staff lines and
 * played staves, places the announced staves, then the unannounced ones, and names the parts last.
 * The other public methods only look things up.
 */
#include "import/lilypond/lilypond_staves.h"

#include <set>

#include "import/notated/notated_score.h"
#include "io/utf8.h"

namespace plivora {

namespace {

struct StaffLine {
    std::string staff;
    std::string part;
    std::string partName;
    std::string staffName;
};

std::string_view arg(const LilyPondEvent& e, std::size_t i) {
    return i < e.args.size() ? e.args[i] : std::string_view();
}

// Part identifiers end up in source keys: short and valid UTF-8.
std::string partId(std::string_view value) { return repairUtf8(value.substr(0, 64)); }

}  // namespace

// Finds the part or adds it at the end, so parts_ keeps the order in which parts were first asked
// for.
LilyPondStaves::Part& LilyPondStaves::part(const std::string& id) {
    auto [it, added] = partIndex_.try_emplace(id, parts_.size());
    if (added) parts_.push_back({id, {}, {}});
    return parts_[it->second];
}

LilyPondStaves::LilyPondStaves(const std::vector<LilyPondEvent>& events) {
    std::vector<std::string> played;  // staves with played notes, in order of their first
    std::set<std::string, std::less<>> playedSet;
    std::vector<StaffLine> lines;
    std::set<std::string, std::less<>> lined;
    for (const LilyPondEvent& e : events) {
        // Only the first staff line of each staff counts; later ones are ignored.
        if (e.kind == "staff" && !e.args.empty() && lined.insert(std::string(e.args[0])).second)
            lines.push_back(
                {std::string(e.args[0]), partId(arg(e, 1)), lilypondText(arg(e, 2)), lilypondText(arg(e, 3))});
        if (isPlayableNote(e) && playedSet.insert(std::string(e.args[0])).second) played.emplace_back(e.args[0]);
    }
    std::map<std::string, std::string> staffNames;
    for (const StaffLine& line : lines) {
        if (!playedSet.count(line.staff)) {
            // Only ghost notes: keyed to the first staff of its part, never counted.
            staves_.emplace(line.staff, Staff{line.part, 1});
            continue;
        }
        Part& p = part(line.part);
        // The part takes its name from its first played staff.
        if (p.staves.empty()) p.name = line.partName;
        p.staves.push_back(line.staff);
        // The position counts played staves only: if the first of two staves has none but ghost
        // notes, the second gets position 1.
        staves_.insert_or_assign(line.staff, Staff{line.part, static_cast<int>(p.staves.size())});
        staffNames[line.staff] = line.staffName;
    }
    // A staff that announced nothing is a part of its own, named by its number.
    for (const std::string& staff : played) {
        if (lined.count(staff)) continue;
        Part& p = part(partId(staff));
        p.staves.push_back(staff);
        staves_.insert_or_assign(staff, Staff{p.id, static_cast<int>(p.staves.size())});
    }
    // Runs once all staves are placed, since only a part that ends up with a single staff may
    // borrow that staff's name.
    for (Part& p : parts_)
        if (p.name.empty() && p.staves.size() == 1) p.name = staffNames[p.staves.front()];
}

SourceRef LilyPondStaves::reference(std::string_view staff, std::optional<int> voice) const {
    SourceRef ref;
    auto it = staves_.find(staff);
    // An unknown staff is treated as a part of its own with one staff.
    ref.part = it != staves_.end() ? it->second.part : partId(staff);
    ref.staff = it != staves_.end() ? it->second.position : 1;
    ref.voice = voice;
    return ref;
}

int LilyPondStaves::position(std::string_view staff) const {
    auto it = staves_.find(staff);
    return it != staves_.end() ? it->second.position : 1;
}

std::vector<Source> LilyPondStaves::sources() const {
    std::vector<Source> out;
    for (const Part& p : parts_)
        for (std::size_t i = 0; i < p.staves.size(); ++i)
            out.push_back(staffSource(p.id, static_cast<int>(i + 1), p.name));
    return out;
}

}  // namespace plivora
