/*
 * Maps a group of left-hand pitches to bass and chord buttons, and reads label texts as chord
 * roles. recogniseChord sorts the pitches and, at each fit level, tries a bass plus a chord and
 * the whole group as one chord, the lowest pitch deciding which goes first. Both readings go
 * through matchAt to exactChord, looseChord or reducedChord, which see only sets of pitch classes,
 * so octaves and doublings make no difference there. ChordFits remembers the results, failures
 * included.
 */
#include "arrange/chord_recognition.h"

#include <algorithm>
#include <array>
#include <bit>

#include "base/text.h"
#include "base/ticks.h"

namespace plivora {

namespace {

struct ChordType {
    Role role;
    std::vector<int> intervals;
};

// Rows 1-4 are the Stradella chord buttons' own sets; the rest only name chords.
const std::array<ChordType, 9>& chordTable() {
    // Row order matters, since exactChord takes the first row that matches. Classes 0, 3 and 9
    // match the fourth row at root 0 before the seventh could name them at root 9, so the root
    // returned is 0.
    static const std::array<ChordType, 9> table{{{Role::Major, {0, 4, 7}},
                                                 {Role::Minor, {0, 3, 7}},
                                                 {Role::Seventh, {0, 4, 10}},
                                                 {Role::Diminished, {0, 3, 9}},
                                                 {Role::Seventh, {0, 4, 7, 10}},
                                                 {Role::Diminished, {0, 3, 6, 9}},
                                                 {Role::Diminished, {0, 3, 6}},
                                                 {Role::Major, {0, 4}},
                                                 {Role::Minor, {0, 3}}}};
    return table;
}
constexpr std::size_t kStradellaRows = 4;

PitchClassSet chordSet(const ChordType& type, int root) {
    PitchClassSet set = 0;
    for (int interval : type.intervals) set |= static_cast<PitchClassSet>(1u << pitchClass(root + interval));
    return set;
}

// The bass class first, then the others in ascending order.
std::array<int, 12> rootOrder(int bass) {
    std::array<int, 12> order{};
    bass = pitchClass(bass);
    order[0] = bass;
    std::size_t k = 1;
    for (int r = 0; r < 12; ++r)
        if (r != bass) order[k++] = r;
    return order;
}

bool hasPitchClass(PitchClassSet set, int pitch) { return (set >> pitchClass(pitch)) & 1u; }

struct Attempt {
    FitLevel level;
    int bassPitchClass;
};

std::optional<ChordKeep> matchAt(const Attempt& attempt, PitchClassSet set) {
    switch (attempt.level) {
        case FitLevel::Exact:
            if (auto m = exactChord(set)) return ChordKeep{*m, set};
            return std::nullopt;
        case FitLevel::Loose:
            return looseChord(set, attempt.bassPitchClass);
        case FitLevel::Reduced:
            return reducedChord(set, attempt.bassPitchClass);
    }
    return std::nullopt;
}

std::optional<int> chordButton(const Keyboard& hand, std::string_view modeId, const ChordMatch& m) {
    auto b = nearestToMiddle(hand, modeId, m.role, m.root);
    return b ? std::optional<int>(static_cast<int>(*b)) : std::nullopt;
}

// The lowest note on its bass, the others on the chord of their classes.
std::optional<ChordFit> bassPlusChord(const Keyboard& hand, std::string_view modeId, const std::vector<int>& sorted,
                                      const Attempt& attempt) {
    auto bass = nearestToMiddle(hand, modeId, Role::Bass, sorted.front());
    if (!bass) return std::nullopt;
    std::vector<int> upper(sorted.begin() + 1, sorted.end());
    auto match = matchAt(attempt, pitchClassSetOf(upper));
    if (!match) return std::nullopt;
    auto chord = chordButton(hand, modeId, match->match);
    if (!chord) return std::nullopt;
    ChordFit fit{{static_cast<int>(*bass)}, attempt.level};
    // The bass entry is already in front and upper is ascending, so the entries line up with
    // sorted. A note whose class was not kept gets kNoFit.
    for (int p : upper) fit.buttons.push_back(hasPitchClass(match->keep, p) ? *chord : ChordFit::kNoFit);
    return fit;
}

std::optional<ChordFit> chordOnly(const Keyboard& hand, std::string_view modeId, const std::vector<int>& sorted,
                                  const Attempt& attempt) {
    auto match = matchAt(attempt, pitchClassSetOf(sorted));
    if (!match) return std::nullopt;
    auto chord = chordButton(hand, modeId, match->match);
    if (!chord) return std::nullopt;
    ChordFit fit{{}, attempt.level};
    for (int p : sorted) fit.buttons.push_back(hasPitchClass(match->keep, p) ? *chord : ChordFit::kNoFit);
    return fit;
}

// Below E3 the lowest note reads as a bass before the whole group is read as a chord.
constexpr int kBassBelow = 52;

}  // namespace

PitchClassSet pitchClassSetOf(const std::vector<int>& pitches) {
    PitchClassSet set = 0;
    for (int p : pitches) set |= static_cast<PitchClassSet>(1u << pitchClass(p));
    return set;
}

int pitchClassCount(PitchClassSet set) { return std::popcount(static_cast<unsigned>(set)); }

std::optional<ChordMatch> exactChord(PitchClassSet set) {
    int size = pitchClassCount(set);
    for (const ChordType& type : chordTable()) {
        if (static_cast<int>(type.intervals.size()) != size) continue;
        // Roots are tried from 0 upwards without regard to the bass, so a symmetrical set gets its
        // lowest root: 0, 3, 6 and 9 give a diminished chord on 0.
        for (int root = 0; root < 12; ++root)
            if (chordSet(type, root) == set) return ChordMatch{type.role, root};
    }
    return std::nullopt;
}

std::optional<ChordKeep> looseChord(PitchClassSet set, int bassPitchClass) {
    int size = pitchClassCount(set);
    if (size < 3 || size > 4) return std::nullopt;
    // The root loop is the outer one, so the bass class wins over row order. Classes 0, 4, 7 and 9
    // give minor on 9 without class 7 when the bass is 9, but major on 0 without class 9 when the
    // bass is 0.
    for (int root : rootOrder(bassPitchClass)) {
        for (std::size_t row = 0; row < kStradellaRows; ++row) {
            const ChordType& type = chordTable()[row];
            PitchClassSet s = chordSet(type, root);
            if ((s & set) == s && size <= pitchClassCount(s) + 1) return ChordKeep{{type.role, root}, s};
        }
    }
    return std::nullopt;
}

std::optional<ChordKeep> reducedChord(PitchClassSet set, int bassPitchClass) {
    std::optional<ChordKeep> best;
    int bestScore = -1;
    int bass = pitchClass(bassPitchClass);
    for (int root : rootOrder(bassPitchClass)) {
        for (std::size_t row = 0; row < kStradellaRows; ++row) {
            const ChordType& type = chordTable()[row];
            PitchClassSet shared = static_cast<PitchClassSet>(chordSet(type, root) & set);
            int count = pitchClassCount(shared);
            // A shared class weighs 10 and a bass root 1, so the bass can only break ties: three
            // shared classes score at least 30, two at most 21.
            int score = 10 * count + (root == bass ? 1 : 0);
            if (count >= 2 && score > bestScore) {
                best = ChordKeep{{type.role, root}, shared};
                bestScore = score;
            }
        }
    }
    return best;
}

std::optional<ChordFit> recogniseChord(const Keyboard& leftHand, std::string_view modeId,
                                       const std::vector<int>& pitches, FitLevel maxLevel) {
    if (pitches.empty()) return std::nullopt;
    std::vector<int> sorted = pitches;
    std::sort(sorted.begin(), sorted.end());
    int bassClass = pitchClass(sorted.front());

    // Octaves of one class need no chord: all notes go on one bass button, and without that button
    // the group has no fit at any level.
    if (pitchClassCount(pitchClassSetOf(sorted)) == 1) {
        auto bass = nearestToMiddle(leftHand, modeId, Role::Bass, bassClass);
        if (!bass) return std::nullopt;
        return ChordFit{std::vector<int>(sorted.size(), static_cast<int>(*bass)), FitLevel::Exact};
    }
    // The reading tried first can change the chord. If the buttons exist, 48, 52, 55 becomes a
    // bass on 0 plus minor on 4, since the upper two form a minor third, while 60, 64, 67 becomes
    // major on 0.
    bool bassFirst = sorted.front() < kBassBelow;
    for (FitLevel level : {FitLevel::Exact, FitLevel::Loose, FitLevel::Reduced}) {
        // Relies on FitLevel being declared from strictest to laxest. Both readings are tried
        // before the level is relaxed, so a stricter second reading beats a laxer first one.
        if (level > maxLevel) break;
        Attempt attempt{level, bassClass};
        auto first =
            bassFirst ? bassPlusChord(leftHand, modeId, sorted, attempt) : chordOnly(leftHand, modeId, sorted, attempt);
        if (first) return first;
        auto second =
            bassFirst ? chordOnly(leftHand, modeId, sorted, attempt) : bassPlusChord(leftHand, modeId, sorted, attempt);
        if (second) return second;
    }
    // Reached when neither reading worked at any level. For 48 and 49 no button chord shares two
    // classes, so the lowest note gets its bass button and the other is left out.
    if (maxLevel == FitLevel::Reduced) {
        auto bass = nearestToMiddle(leftHand, modeId, Role::Bass, bassClass);
        if (!bass) return std::nullopt;
        ChordFit fit{std::vector<int>(sorted.size(), ChordFit::kNoFit), FitLevel::Reduced};
        fit.buttons[0] = static_cast<int>(*bass);
        return fit;
    }
    return std::nullopt;
}

std::optional<Role> chordLabelRole(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // Blanks are trimmed before the dot only, so "m." is minor but "m ." keeps its inner blank and
    // matches nothing.
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    // Has to come before the lower-casing, because only case tells major "M" from minor "m".
    if (text == "M") return Role::Major;
    if (text == "m") return Role::Minor;
    if (text == "7") return Role::Seventh;
    std::string lower = lowerCaseText(text);
    if (lower == "maj") return Role::Major;
    if (lower == "min") return Role::Minor;
    if (lower == "d" || lower == "dim" || lower == "o" || lower == "°" || lower == "зм") return Role::Diminished;
    return std::nullopt;
}

const std::optional<ChordFit>& ChordFits::operator()(std::string_view modeId, const std::vector<int>& pitches,
                                                     FitLevel maxLevel) {
    // Reusing probe_ lets repeated lookups keep its buffers. Sorting makes the key independent of
    // the caller's note order, but the buttons returned follow ascending pitch, not that order.
    probe_.mode.assign(modeId);
    probe_.level = maxLevel;
    probe_.pitches.assign(pitches.begin(), pitches.end());
    std::sort(probe_.pitches.begin(), probe_.pitches.end());
    auto found = fits_.find(probe_);
    if (found != fits_.end()) return found->second;
    auto fit = recogniseChord(leftHand_, modeId, probe_.pitches, maxLevel);
    // The map stores a copy of probe_. References to its elements survive rehashing and no entry
    // is erased, so the result stays valid while this object lives.
    return fits_.emplace(probe_, std::move(fit)).first->second;
}

std::size_t ChordFits::Hash::operator()(const Key& key) const {
    std::size_t h = std::hash<std::string>()(key.mode) ^ static_cast<std::size_t>(key.level);
    // The hash depends on pitch order, which agrees with equality because the keys are sorted;
    // overflow simply wraps.
    for (int p : key.pitches) h = h * 1000003u ^ static_cast<std::size_t>(p);
    return h;
}

}  // namespace plivora
