#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "instrument/keyboard.h"

namespace plivora {

// A set of pitch classes, bit c for class c.
using PitchClassSet = std::uint16_t;

PitchClassSet pitchClassSetOf(const std::vector<int>& pitches);
int pitchClassCount(PitchClassSet set);

struct ChordMatch {
    Role role = Role::Major;
    int root = 0;
    friend bool operator==(const ChordMatch&, const ChordMatch&) = default;
};

// A match that keeps only some of the notes' classes.
struct ChordKeep {
    ChordMatch match;
    PitchClassSet keep = 0;
    friend bool operator==(const ChordKeep&, const ChordKeep&) = default;
};

enum class FitLevel { Exact, Loose, Reduced };

// How a group of notes fits Stradella buttons: one button index per note in
// ascending pitch order, kNoFit where the note is left out.
struct ChordFit {
    static constexpr int kNoFit = -1;
    std::vector<int> buttons;
    FitLevel level = FitLevel::Exact;
    friend bool operator==(const ChordFit&, const ChordFit&) = default;
};

// The chord whose classes are exactly the set (including the two-note thirds).
std::optional<ChordMatch> exactChord(PitchClassSet set);
// A Stradella triad or four-note chord type contained in the set with at most
// one foreign class; roots are tried from the bass class first.
std::optional<ChordKeep> looseChord(PitchClassSet set, int bassPitchClass);
// The Stradella chord sharing the most classes with the set (at least two),
// the bass class as root winning ties.
std::optional<ChordKeep> reducedChord(PitchClassSet set, int bassPitchClass);

// Bass plus chord, chord alone or bass alone, at the strictest level that fits,
// up to maxLevel.
std::optional<ChordFit> recogniseChord(const Keyboard& leftHand, std::string_view modeId,
                                       const std::vector<int>& pitches, FitLevel maxLevel = FitLevel::Exact);

// recogniseChord with a memory: a left hand plays the same few chords over and
// over, and every arrangement asks about each of its groups.
class ChordFits {
public:
    explicit ChordFits(const Keyboard& leftHand) : leftHand_(leftHand) {}
    const Keyboard& leftHand() const { return leftHand_; }
    const std::optional<ChordFit>& operator()(std::string_view modeId, const std::vector<int>& pitches,
                                              FitLevel maxLevel);

private:
    struct Key {
        std::string mode;
        FitLevel level = FitLevel::Exact;
        std::vector<int> pitches;  // ascending
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Hash {
        std::size_t operator()(const Key& key) const;
    };
    const Keyboard& leftHand_;
    std::unordered_map<Key, std::optional<ChordFit>, Hash> fits_;
    Key probe_;
};

// The chord role a label text stands for: "M", "maj", "m", "min", "7", "d",
// "dim", "зм", "°", "o" (one trailing "." allowed), or none.
std::optional<Role> chordLabelRole(std::string_view text);

}  // namespace plivora
