#include "project/project.h"

#include <algorithm>
#include <stdexcept>

namespace plivora {

std::string_view toString(CurveShape s) { return s == CurveShape::Step ? "step" : "linear"; }
std::optional<CurveShape> parseCurveShape(std::string_view s) {
    if (s == "step") return CurveShape::Step;
    if (s == "linear") return CurveShape::Linear;
    return std::nullopt;
}

std::string_view toString(LeftSystem s) {
    switch (s) {
        case LeftSystem::Ready:
            return "ready";
        case LeftSystem::Free:
            return "free";
        case LeftSystem::Manual:
            return "manual";
        case LeftSystem::Auto:
            break;
    }
    return "auto";
}
std::optional<LeftSystem> parseLeftSystem(std::string_view s) {
    if (s == "auto") return LeftSystem::Auto;
    if (s == "ready") return LeftSystem::Ready;
    if (s == "free") return LeftSystem::Free;
    if (s == "manual") return LeftSystem::Manual;
    return std::nullopt;
}

std::string_view toString(SourceHand h) {
    switch (h) {
        case SourceHand::R:
            return "R";
        case SourceHand::L:
            return "L";
        case SourceHand::Skip:
            return "skip";
        case SourceHand::Auto:
            break;
    }
    return "auto";
}
std::optional<SourceHand> parseSourceHand(std::string_view s) {
    if (s == "auto") return SourceHand::Auto;
    if (s == "R") return SourceHand::R;
    if (s == "L") return SourceHand::L;
    if (s == "skip") return SourceHand::Skip;
    return std::nullopt;
}

std::string_view toString(BellowsDirection d) { return d == BellowsDirection::Push ? "push" : "pull"; }
std::optional<BellowsDirection> parseBellowsDirection(std::string_view s) {
    if (s == "push") return BellowsDirection::Push;
    if (s == "pull") return BellowsDirection::Pull;
    return std::nullopt;
}

std::string_view toString(IssueLevel l) { return l == IssueLevel::Error ? "error" : "warning"; }
std::optional<IssueLevel> parseIssueLevel(std::string_view s) {
    if (s == "error") return IssueLevel::Error;
    if (s == "warning") return IssueLevel::Warning;
    return std::nullopt;
}

std::string_view toString(ChordNotes c) { return c == ChordNotes::Full ? "full" : "single"; }
std::optional<ChordNotes> parseChordNotes(std::string_view s) {
    if (s == "full") return ChordNotes::Full;
    if (s == "single") return ChordNotes::Single;
    return std::nullopt;
}

bool operator==(const Project& a, const Project& b) {
    bool sameInstrument =
        a.instrument == b.instrument || (a.instrument && b.instrument && *a.instrument == *b.instrument);
    return sameInstrument && a.format == b.format && a.formatVersion == b.formatVersion && a.meta == b.meta &&
           a.ppq == b.ppq && a.tempo == b.tempo && a.timeSignatures == b.timeSignatures &&
           a.keySignatures == b.keySignatures && a.expression == b.expression && a.leftMode == b.leftMode &&
           a.leftSystem == b.leftSystem && a.sources == b.sources && a.sourceHands == b.sourceHands &&
           a.registers == b.registers && a.notes == b.notes && a.bellows == b.bellows && a.labels == b.labels &&
           a.slurs == b.slurs && a.dynamics == b.dynamics && a.issues == b.issues &&
           a.singleNoteChords == b.singleNoteChords && a.fingering == b.fingering && a.arrangements == b.arrangements &&
           a.variants == b.variants && a.chordNotes == b.chordNotes;
}

std::string leftModeAt(const Project& project, Tick tick) {
    std::ptrdiff_t i = lastAtOrBefore(project.leftMode.get(), tick);
    if (i >= 0) return project.leftMode[static_cast<std::size_t>(i)].mode;
    if (project.instrument && !project.instrument->leftHand.modes().empty())
        return project.instrument->leftHand.modes().front().id;
    return {};
}

int nextNoteId(const Project& project) {
    int largest = 0;
    for (const Note& note : project.notes) largest = std::max(largest, note.id);
    return largest + 1;
}

const Register& registerInForce(const Project& project, Hand hand, Tick tick) {
    const RegisterSet& set = registersOf(*project.instrument);
    const std::vector<Register>& list = hand == Hand::R ? set.right : set.left;
    const std::vector<RegisterChange>& changes = hand == Hand::R ? project.registers->right : project.registers->left;
    std::ptrdiff_t i = lastAtOrBefore(changes, tick);
    if (i >= 0) {
        const std::string& id = changes[static_cast<std::size_t>(i)].registerId;
        for (const Register& r : list)
            if (r.id == id) return r;
    }
    if (list.empty()) {
        // An instrument file may declare an empty list; playback still needs a register.
        static const Register kPlain{"", {}, {{0, {}}}};
        return kPlain;
    }
    return list.front();
}

std::optional<int> writtenFifths(int fifths) {
    if (fifths >= -7 && fifths <= 7) return fifths;
    if (fifths >= -14 && fifths <= 14) return fifths > 0 ? fifths - 12 : fifths + 12;
    return std::nullopt;
}

std::optional<std::size_t> indexOfNote(const Project& project, int id) {
    std::size_t i = 0;
    for (const Note& note : project.notes) {
        if (note.id == id) return i;
        ++i;
    }
    return std::nullopt;
}

}  // namespace plivora
