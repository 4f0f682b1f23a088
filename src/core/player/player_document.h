#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "project/project.h"

namespace plivora {

struct CreatedWith {
    std::string app = "plivora";
    std::string version = "0.1.0";
};

struct PlayerManifest {
    std::string format = "accplay";
    int formatVersion = 1;
    CreatedWith createdWith;
    Meta meta;
    Tick lengthTicks = 0;
};

// One button press.
struct PlayerEvent {
    int id = 0;
    Hand hand = Hand::R;
    Tick tick = 0;
    Tick dur = 1;
    std::string button;
    std::vector<int> pitches;  // what the button sounds in the mode in force; empty when silent
    std::optional<int> finger;
    std::optional<int> alter;
    std::vector<Articulation> articulations;
    std::optional<std::vector<int>> written;  // left hand, when chords are written as single notes
    friend bool operator==(const PlayerEvent&, const PlayerEvent&) = default;
};

// A ghost note: written in brackets, never played.
struct PlayerHint {
    Hand hand = Hand::R;
    Tick tick = 0;
    int pitch = 60;
    std::optional<int> alter;
    friend bool operator==(const PlayerHint&, const PlayerHint&) = default;
};

struct PlayerScore {
    int ppq = kPpq;
    std::vector<TempoPoint> tempo;
    std::vector<TimeSignature> timeSignatures;
    std::optional<std::vector<KeySignature>> keySignatures;
    std::optional<ChordNotes> chordNotes;
    std::vector<ExpressionPoint> expression;
    std::vector<LeftModeChange> leftMode;
    RegisterChanges registers;
    std::vector<PlayerEvent> events;
    std::vector<DynamicMark> dynamics;
    std::vector<BellowsMark> bellows;
    std::vector<Label> labels;
    std::vector<Slur> slurs;  // between event ids
    std::vector<PlayerHint> hints;
};

// The press score: what is played and what the player file holds.
struct PlayerDocument {
    PlayerManifest manifest;
    InstrumentPtr instrument;
    PlayerScore score;
};

struct PlayerIssue {
    IssueLevel level = IssueLevel::Error;
    std::string code;
    std::optional<int> eventId;
    friend bool operator==(const PlayerIssue&, const PlayerIssue&) = default;
};

struct BuiltPlayerDocument {
    PlayerDocument document;
    std::vector<PlayerIssue> issues;
};

// An earlier press of a button that is pressed again ends this long before it.
inline constexpr Tick kRepressGap = 30;

BuiltPlayerDocument buildPlayerDocument(const Project& project, const CreatedWith& createdWith = {});
std::vector<PlayerIssue> validatePlayerDocument(const PlayerDocument& document);

// The mode in force at a tick in a document's own left-mode list.
std::string documentLeftModeAt(const PlayerDocument& document, Tick tick);

}  // namespace plivora
