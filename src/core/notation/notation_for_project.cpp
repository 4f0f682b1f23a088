#include "notation/notation_for_project.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "arrange/single_note_chords.h"
#include "notation/build_notation.h"
#include "notation/chord_role_labels.h"
#include "project/dynamics.h"

namespace plivora {

namespace {

constexpr int kChordRegisterLow = 55;

// Left-hand chord buttons and how the project writes them.
class ChordWriting {
public:
    explicit ChordWriting(const Project& project) : project_(project), mode_(project.chordNotes) {
        if (mode_ == ChordNotes::Single) countButtons();
    }

    // The sound of the note's button when it is a Stradella chord button.
    const ButtonSound* chordSound(const Note& note, Hand hand) const {
        if (hand != Hand::L || !note.assignment || !project_.instrument) return nullptr;
        const ButtonSound* sound = soundOf(project_.instrument->leftHand, modeAt(note.tick), note.assignment->button);
        if (!sound || sound->match != Match::PitchClass || !sound->root || !isChordRole(sound->role)) return nullptr;
        return sound;
    }

    std::vector<int> staffPitches(const Note& note, const ButtonSound& sound) {
        const bool single = singleNoteInput();
        if (mode_ == ChordNotes::Single) {
            if (single && pressesAt(note) == 1) return {note.pitch};
            return {inChordRegister(*sound.root)};
        }
        if (mode_ == ChordNotes::Full && single) {
            std::vector<int> pitches;
            for (int p : sound.pitches) pitches.push_back(inChordRegister(p));
            std::sort(pitches.begin(), pitches.end());
            pitches.erase(std::unique(pitches.begin(), pitches.end()), pitches.end());
            return pitches;
        }
        if (!mode_ && single) return {note.pitch};
        return {inChordRegister(note.pitch)};
    }

private:
    // The mode id in force, without copying it for every note.
    std::string_view modeAt(Tick tick) const {
        std::ptrdiff_t i = lastAtOrBefore(project_.leftMode.get(), tick);
        if (i >= 0) return project_.leftMode[static_cast<std::size_t>(i)].mode;
        const auto& modes = project_.instrument->leftHand.modes();
        return modes.empty() ? std::string_view() : std::string_view(modes.front().id);
    }

    bool singleNoteInput() {
        if (!single_) single_ = singleNoteChordsOn(project_);
        return *single_;
    }

    // Left-hand notes played on each button at each tick.
    void countButtons() {
        for (const Note& n : project_.notes)
            if (!n.isSkipped() && !n.ghost && n.assignment && n.hand == Hand::L)
                presses_.emplace_back(n.tick, n.assignment->button);
        std::sort(presses_.begin(), presses_.end());
    }
    std::size_t pressesAt(const Note& note) const {
        auto range = std::equal_range(presses_.begin(), presses_.end(),
                                      std::make_pair(note.tick, std::string_view(note.assignment->button)));
        return static_cast<std::size_t>(range.second - range.first);
    }

    const Project& project_;
    std::optional<ChordNotes> mode_;
    std::optional<bool> single_;
    std::vector<std::pair<Tick, std::string_view>> presses_;
};

std::vector<RegisterMark> registerMarks(const Project& project) {
    std::vector<RegisterMark> marks;
    if (!project.instrument) return marks;
    const RegisterSet& set = registersOf(*project.instrument);
    for (Hand hand : kHands) {
        const auto& changes = hand == Hand::R ? project.registers->right : project.registers->left;
        const auto& registers = hand == Hand::R ? set.right : set.left;
        for (const RegisterChange& change : changes) {
            auto it = std::find_if(registers.begin(), registers.end(),
                                   [&](const Register& r) { return r.id == change.registerId; });
            if (it == registers.end()) continue;
            ReedSummary reeds = reedSummary(*it);
            marks.push_back({hand, change.tick, reeds.low, reeds.middle, reeds.high});
        }
    }
    return marks;
}

// How strongly a plain mark counts at its tick: the curve takes the loudest
// level written there, and a mark it cannot read counts least.
double markWeight(const DynamicMark& m) { return markLevel(m.mark).value_or(-1.0); }

// An import keeps one mark per source staff, so several marks can share a
// tick; drawn together they would overlap. The score shows the one the volume
// curve follows (the loudest; of equals the last), and every hairpin.
std::vector<DynamicMark> writtenDynamics(const std::vector<DynamicMark>& marks) {
    std::map<Tick, std::size_t> shown;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].isHairpin()) continue;
        auto [at, fresh] = shown.try_emplace(marks[i].tick, i);
        if (!fresh && markWeight(marks[i]) >= markWeight(marks[at->second])) at->second = i;
    }
    std::vector<DynamicMark> out;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i].isHairpin() || shown.at(marks[i].tick) == i) out.push_back(marks[i]);
    return out;
}

// How a note of a written grace group is written: as one of its graces, or
// as its main note, which starts where the written note does.
struct WrittenGrace {
    Tick before = 0;  // the main note's written tick
    bool slash = true;
    int mainId = 0;  // the main note's id: a note whose own id this is is the main note
};

// The notes that play a written note's graces, found by their shared origin.
// A group the user has since edited (a grace moved, deleted or re-pitched) is
// written as it is played.
std::map<int, WrittenGrace> writtenGraces(const Project& project) {
    std::map<const Origin*, std::vector<const Note*>> groups;
    for (const Note& note : project.notes)
        if (note.origin && note.origin->graces && !note.origin->graces->pitches.empty() && !note.isSkipped() &&
            !note.ghost)
            groups[note.origin.get()].push_back(&note);
    std::map<int, WrittenGrace> out;
    for (auto& [origin, notes] : groups) {
        const std::vector<int>& pitches = origin->graces->pitches;
        if (notes.size() <= pitches.size()) continue;
        std::stable_sort(notes.begin(), notes.end(), [](const Note* a, const Note* b) { return a->tick < b->tick; });
        bool intact = true;
        for (std::size_t k = 0; k < pitches.size(); ++k) intact &= notes[k]->pitch == pitches[k];
        if (!intact || notes.front()->tick < origin->written.tick) continue;
        const bool slash = origin->graces->slash;
        const int mainId = notes[pitches.size()]->id;
        for (std::size_t k = 0; k < pitches.size(); ++k) out[notes[k]->id] = {origin->written.tick, slash, mainId};
        out[mainId] = {origin->written.tick, slash, mainId};
    }
    return out;
}

NotationTiming timingOf(const Project& project) {
    return {project.ppq, project.timeSignatures.get(), project.keySignatures.value_or(std::vector<KeySignature>{}),
            project.tempo.get()};
}

}  // namespace

int inChordRegister(int pitch) { return kChordRegisterLow + pitchClass(pitch - kChordRegisterLow); }

Notation notationForProject(const Project& project) {
    ChordWriting chords(project);
    std::vector<NotationInput> events;
    events.reserve(project.notes.size());
    std::vector<ChordPress> presses;
    NotationExtras extras;
    const Keyboard* rightRows = project.instrument && project.instrument->rightHand.kind() == KeyboardKind::Chromatic
                                    ? &project.instrument->rightHand
                                    : nullptr;
    const std::map<int, WrittenGrace> graces = writtenGraces(project);
    for (const Note& note : project.notes) {
        if (note.isSkipped()) continue;
        if (note.ghost) {
            extras.hints.push_back(
                {note.hand.value_or(note.pitch < 60 ? Hand::L : Hand::R), note.tick, note.pitch, note.alter});
            continue;
        }
        NotationInput in;
        in.id = note.id;
        in.hand = note.hand.value_or(note.pitch >= 60 ? Hand::R : Hand::L);
        in.tick = note.tick;
        in.dur = note.dur;
        in.articulations = note.articulations;
        if (note.tuplet && note.tuplet->holds(note.tick)) in.tuplet = note.tuplet;
        if (auto grace = graces.find(note.id); grace != graces.end()) {
            if (grace->second.mainId == note.id) {
                in.dur = note.tick + note.dur - grace->second.before;
                in.tick = grace->second.before;
            } else {
                in.graceBefore = grace->second.before;
                in.graceSlash = grace->second.slash;
                in.graceOf = grace->second.mainId;
            }
        }
        if (note.assignment) {
            in.finger = note.assignment->finger;
            // Rows mean something to the player of a button keyboard only.
            if (in.hand == Hand::R && rightRows)
                if (const Button* button = rightRows->button(note.assignment->button)) in.row = button->row;
        }
        if (const ButtonSound* sound = chords.chordSound(note, in.hand)) {
            in.pitches = chords.staffPitches(note, *sound);
            if (project.chordNotes == ChordNotes::Single) presses.push_back({note.tick, sound->role});
        } else {
            in.pitches = {note.pitch};
        }
        if (in.pitches.front() == note.pitch) in.alter = note.alter;
        events.push_back(std::move(in));
    }
    extras.slurs = project.slurs.get();
    extras.dynamics = writtenDynamics(project.dynamics.get());
    extras.bellows = project.bellows.get();
    extras.labels = project.labels.get();
    if (project.chordNotes == ChordNotes::Single)
        extras.labels =
            addChordRoleLabels(std::move(extras.labels), std::move(presses), project.timeSignatures.get(), project.ppq);
    extras.registers = registerMarks(project);
    return buildNotation(std::move(events), timingOf(project), std::move(extras));
}

}  // namespace plivora
