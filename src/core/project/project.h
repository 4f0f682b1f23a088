#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared.h"
#include "base/ticks.h"
#include "instrument/instrument.h"
#include "instrument/registers.h"
#include "project/fingering_preferences.h"
#include "project/note.h"
#include "project/note_list.h"
#include "project/print_settings.h"

namespace plivora {

struct ArrangeMemo;

struct Meta {
    LocalizedName title;
    std::optional<std::string> subtitle;
    std::optional<std::string> composer;
    std::optional<std::string> copyright;
    std::optional<std::string> tempoMark;
    friend bool operator==(const Meta&, const Meta&) = default;
};

struct TempoPoint {
    Tick tick = 0;
    double bpm = 120;
    friend bool operator==(const TempoPoint&, const TempoPoint&) = default;
};

struct TimeSignature {
    Tick tick = 0;
    int num = 4;
    int den = 4;
    friend bool operator==(const TimeSignature&, const TimeSignature&) = default;
};

// The tempo and metre maps start at tick 0: before a piece's first mark the
// default (120 bpm, 4/4) is in force.
template <class T>
std::vector<T> startingAtZero(std::vector<T> list) {
    if (list.empty() || list.front().tick > 0) list.insert(list.begin(), T{});
    return list;
}

struct KeySignature {
    Tick tick = 0;
    int fifths = 0;
    friend bool operator==(const KeySignature&, const KeySignature&) = default;
};

enum class CurveShape { Step, Linear };
constexpr auto enumNames(CurveShape) {
    return enumTable<CurveShape>({{CurveShape::Step, "step"}, {CurveShape::Linear, "linear"}});
}

struct ExpressionPoint {
    Tick tick = 0;
    double value = 0.67;
    CurveShape shape = CurveShape::Step;
    friend bool operator==(const ExpressionPoint&, const ExpressionPoint&) = default;
};

struct LeftModeChange {
    Tick tick = 0;
    std::string mode;
    friend bool operator==(const LeftModeChange&, const LeftModeChange&) = default;
};

enum class LeftSystem { Auto, Ready, Free, Manual };
constexpr auto enumNames(LeftSystem) {
    return enumTable<LeftSystem>({{LeftSystem::Auto, "auto"},
                                  {LeftSystem::Ready, "ready"},
                                  {LeftSystem::Free, "free"},
                                  {LeftSystem::Manual, "manual"}});
}

// A staff or track of the imported file.
struct Source {
    std::string key;
    std::string name;
    std::optional<int> track;         // MIDI
    std::optional<std::string> part;  // notated files
    std::optional<int> staff;
    friend bool operator==(const Source&, const Source&) = default;
};

enum class SourceHand { Auto, R, L, Skip };
constexpr auto enumNames(SourceHand) {
    return enumTable<SourceHand>(
        {{SourceHand::Auto, "auto"}, {SourceHand::R, "R"}, {SourceHand::L, "L"}, {SourceHand::Skip, "skip"}});
}

enum class BellowsDirection { Push, Pull };
constexpr auto enumNames(BellowsDirection) {
    return enumTable<BellowsDirection>({{BellowsDirection::Push, "push"}, {BellowsDirection::Pull, "pull"}});
}

struct BellowsMark {
    Tick tick = 0;
    BellowsDirection dir = BellowsDirection::Push;
    friend bool operator==(const BellowsMark&, const BellowsMark&) = default;
};

struct Label {
    Tick tick = 0;
    Hand hand = Hand::R;
    std::string text;
    friend bool operator==(const Label&, const Label&) = default;
};

struct Slur {
    int from = 0;
    int to = 0;
    friend bool operator==(const Slur&, const Slur&) = default;
};

// A level mark ("pp" ... "ff") or, when `end` is set, a hairpin ("cresc", "dim").
struct DynamicMark {
    Tick tick = 0;
    std::string mark;
    std::optional<Tick> end;
    bool isHairpin() const { return end.has_value(); }
    friend bool operator==(const DynamicMark&, const DynamicMark&) = default;
};

enum class IssueLevel { Error, Warning };
constexpr auto enumNames(IssueLevel) {
    return enumTable<IssueLevel>({{IssueLevel::Error, "error"}, {IssueLevel::Warning, "warning"}});
}

struct Issue {
    std::string code;
    IssueLevel level = IssueLevel::Warning;
    std::vector<int> noteIds;
    friend bool operator==(const Issue&, const Issue&) = default;
};

enum class ChordNotes { Full, Single };
constexpr auto enumNames(ChordNotes) {
    return enumTable<ChordNotes>({{ChordNotes::Full, "full"}, {ChordNotes::Single, "single"}});
}

struct HandAssignment {
    Hand hand = Hand::R;
    Assignment assignment;
    friend bool operator==(const HandAssignment&, const HandAssignment&) = default;
};

// The arrangement kept for an instrument the project was arranged for before.
struct ArrangementSnapshot {
    std::optional<LeftSystem> leftSystem;
    std::vector<LeftModeChange> leftMode;
    RegisterChanges registers;
    std::optional<FingeringPreferences> fingering;
    std::map<int, HandAssignment> assignments;
    friend bool operator==(const ArrangementSnapshot&, const ArrangementSnapshot&) = default;
};

// The whole arrangement of one piece for one instrument. Immutable once built
// and held as ProjectPtr; every operation returns a new value. The lists are
// Shared, so copying a Project copies pointers and versions share whatever an
// operation did not change.
struct Project {
    std::string format = "accproj";
    int formatVersion = 1;
    Meta meta;
    InstrumentPtr instrument;
    int ppq = kPpq;
    Shared<std::vector<TempoPoint>> tempo;
    Shared<std::vector<TimeSignature>> timeSignatures;
    std::optional<std::vector<KeySignature>> keySignatures;
    Shared<std::vector<ExpressionPoint>> expression;
    Shared<std::vector<LeftModeChange>> leftMode;
    std::optional<LeftSystem> leftSystem;  // absent means auto
    Shared<std::vector<Source>> sources;
    std::map<std::string, SourceHand> sourceHands;
    Shared<RegisterChanges> registers;
    NoteList notes;
    Shared<std::vector<BellowsMark>> bellows;
    Shared<std::vector<Label>> labels;
    Shared<std::vector<Slur>> slurs;
    Shared<std::vector<DynamicMark>> dynamics;
    Shared<std::vector<Issue>> issues;
    std::optional<bool> singleNoteChords;  // absent means detect
    std::optional<FingeringPreferences> fingering;
    std::optional<Shared<std::map<std::string, ArrangementSnapshot>>> arrangements;
    std::optional<std::vector<std::string>> variants;
    std::optional<ChordNotes> chordNotes;
    std::optional<PrintSettings> print;  // absent: the defaults
    // What the arrangement of this version learned, so that arranging an
    // edited copy repeats only the search the edit affects. Not part of the
    // value: never compared or saved.
    std::shared_ptr<const ArrangeMemo> arrangeMemo;

    friend bool operator==(const Project& a, const Project& b);
};

using ProjectPtr = std::shared_ptr<const Project>;

// More notes than any piece an accordion plays. The cap keeps every project
// the editor makes within what the project file can hold and read back
// (kMaxZipEntrySize, JsonDocument::kMaxJsonWords).
inline constexpr std::size_t kMaxProjectNotes = 100'000;

// The mode in force at the tick: the last change at or before it, else the
// left hand's first mode, else "".
std::string leftModeAt(const Project& project, Tick tick);

// One more than the largest note id (1 without notes).
int nextNoteId(const Project& project);

// The register of the hand in force at the tick.
const Register& registerInForce(const Project& project, Hand hand, Tick tick);

// A key as a project holds it: at most seven sharps or flats. A key of eight to
// fourteen of either is its enharmonic twin twelve fifths away (eight sharps
// are four flats); beyond that the number names no key, and gives nothing.
std::optional<int> writtenFifths(int fifths);

// The position of the note with this id, if the project has it.
std::optional<std::size_t> indexOfNote(const Project& project, int id);

}  // namespace plivora
