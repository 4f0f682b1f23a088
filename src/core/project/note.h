#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ticks.h"
#include "instrument/instrument.h"

namespace plivora {

// Where a note came from: {track, channel} for MIDI, {part, staff, voice} for
// notated files, nothing for notes added in the editor.
struct SourceRef {
    std::optional<int> track;
    std::optional<int> channel;
    std::optional<std::string> part;
    std::optional<int> staff;
    std::optional<int> voice;

    bool empty() const { return !track && !channel && !part && !staff && !voice; }
    friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

// "track:N", or "part:P|staff:S": ties notes to the staves-and-hands choices.
std::string sourceKey(const SourceRef& ref);

enum class Articulation { Staccato, Accent };
constexpr auto enumNames(Articulation) {
    return enumTable<Articulation>({{Articulation::Staccato, "staccato"}, {Articulation::Accent, "accent"}});
}

struct WrittenNote {
    Tick tick = 0;
    Tick dur = 1;
    int pitch = 60;
    friend bool operator==(const WrittenNote&, const WrittenNote&) = default;
};

struct Graces {
    std::vector<int> pitches;  // in written order
    bool slash = false;
    friend bool operator==(const Graces&, const Graces&) = default;
};

enum class OrnamentKind { Trill, Mordent, Turn, Tremolo };
constexpr auto enumNames(OrnamentKind) {
    return enumTable<OrnamentKind>({{OrnamentKind::Trill, "trill"},
                                    {OrnamentKind::Mordent, "mordent"},
                                    {OrnamentKind::Turn, "turn"},
                                    {OrnamentKind::Tremolo, "tremolo"}});
}

struct Ornament {
    OrnamentKind kind = OrnamentKind::Trill;
    bool startUpper = false;      // trill
    std::optional<double> speed;  // trill: notes per quarter note, 8 when absent
    bool upper = false;           // mordent
    int strokes = 0;              // tremolo: beams of the repeated notes
    friend bool operator==(const Ornament&, const Ornament&) = default;
};

// The written note that a group of played notes stands for.
struct Origin {
    std::string group;
    int fifths = 0;
    WrittenNote written;
    std::optional<Graces> graces;
    std::optional<Ornament> ornament;
    std::optional<bool> collapsed;
    friend bool operator==(const Origin&, const Origin&) = default;
};

// The tuplet a note was written in, as its file had it: `actual` notes in
// the time of `normal` over [tick, tick + dur). Every note of the tuplet
// carries it; a note edited out of the stretch no longer belongs to it.
inline constexpr int kMaxTupletNotes = 64;  // either number of a ratio

struct WrittenTuplet {
    Tick tick = 0;
    Tick dur = 1;
    int actual = 3;
    int normal = 2;
    bool holds(Tick at) const { return at >= tick && at < tick + dur; }
    friend bool operator==(const WrittenTuplet&, const WrittenTuplet&) = default;
};

struct Assignment {
    std::string button;
    std::optional<int> finger;
    bool locked = false;
    friend bool operator==(const Assignment&, const Assignment&) = default;
};

struct Note {
    int id = 0;
    Tick tick = 0;
    Tick dur = 1;
    int pitch = 60;
    SourceRef source;
    std::optional<int> fingering;
    // Shared: every note of an ornament group carries the same origin.
    std::shared_ptr<const Origin> origin;
    std::optional<Hand> hand;
    std::optional<Assignment> assignment;
    std::optional<int> alter;
    std::vector<Articulation> articulations;  // empty means absent
    bool ghost = false;
    std::optional<bool> skipped;
    std::optional<WrittenTuplet> tuplet;

    bool isSkipped() const { return skipped.value_or(false); }
    Tick end() const { return tick + dur; }

    friend bool operator==(const Note& a, const Note& b) {
        bool sameOrigin = a.origin == b.origin || (a.origin && b.origin && *a.origin == *b.origin);
        return sameOrigin && a.id == b.id && a.tick == b.tick && a.dur == b.dur && a.pitch == b.pitch &&
               a.source == b.source && a.fingering == b.fingering && a.hand == b.hand && a.assignment == b.assignment &&
               a.alter == b.alter && a.articulations == b.articulations && a.ghost == b.ghost &&
               a.skipped == b.skipped && a.tuplet == b.tuplet;
    }
};

}  // namespace plivora
