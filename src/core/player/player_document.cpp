/*
 * Turns a project's notes into the press score: notes that share a hand, button and tick become
 * one event, and the events are then sorted, numbered and shortened where a button is pressed
 * again. The instrument and the left-mode list must be in the document before collectEvents runs,
 * because the pitches are looked up through them. Until the sort, events are known by their
 * position in collection order; idOfEvent carries these positions over to the final ids, through
 * which slurs between notes become slurs between events. The finished document is validated last
 * and returned with its issues, whatever they are.
 */
#include "player/player_document.h"

#include <algorithm>
#include <unordered_map>

namespace plivora {

namespace {

struct EventKey {
    Hand hand;
    std::string button;
    Tick tick;
    bool operator==(const EventKey&) const = default;
};

struct EventKeyHash {
    std::size_t operator()(const EventKey& k) const noexcept {
        return std::hash<std::string>{}(k.button) * 31 + std::hash<Tick>{}(k.tick) * 2 + (k.hand == Hand::L);
    }
};

std::vector<LeftModeChange> documentLeftMode(const Project& project) {
    if (!project.leftMode.empty()) return project.leftMode.get();
    const auto& modes = project.instrument->leftHand.modes();
    // An instrument with several modes gets its first one written at tick 0; with one mode or none
    // the list stays empty and documentLeftModeAt falls back by itself.
    if (modes.size() > 1) return {{0, modes.front().id}};
    return {};
}

std::string modeFor(const PlayerDocument& doc, Hand hand, Tick tick) {
    // The right hand takes its first mode whatever the tick; the score's mode changes are for the
    // left hand.
    if (hand == Hand::R) {
        const auto& modes = doc.instrument->rightHand.modes();
        return modes.empty() ? std::string() : modes.front().id;
    }
    return documentLeftModeAt(doc, tick);
}

// Step 2: one event per (hand, button, tick); every note remembers its event.
void collectEvents(const Project& project, PlayerDocument& doc, std::vector<int>& eventOfNote,
                   std::vector<std::vector<int>>& writtenPitches) {
    std::unordered_map<EventKey, std::size_t, EventKeyHash> seen;
    auto& events = doc.score.events;
    std::size_t index = 0;
    for (const Note& note : project.notes) {
        std::size_t noteIndex = index++;
        // Such a note keeps -1 in eventOfNote; its index has been counted already, so the later
        // notes still match theirs.
        if (!note.hand || !note.assignment) continue;
        EventKey key{*note.hand, note.assignment->button, note.tick};
        // events.size() is the place the new event gets when it is pushed below; for a known key
        // `it` points to the earlier event instead.
        auto [it, inserted] = seen.emplace(key, events.size());
        if (!inserted) {
            PlayerEvent& event = events[it->second];
            // The ticks are equal, so the longer note wins: 240 and 480 give 480. Finger and alter
            // stay those of the first note.
            event.dur = std::max(event.dur, note.tick + note.dur - event.tick);
            for (Articulation a : note.articulations)
                if (std::find(event.articulations.begin(), event.articulations.end(), a) == event.articulations.end())
                    event.articulations.push_back(a);
        } else {
            PlayerEvent event;
            event.hand = *note.hand;
            event.tick = note.tick;
            event.dur = note.dur;
            event.button = note.assignment->button;
            event.finger = note.assignment->finger;
            event.alter = note.alter;
            event.articulations = note.articulations;
            const Keyboard& keyboard = doc.instrument->hand(event.hand);
            // The pitches are those of the button, not of the note; a button silent in this mode
            // leaves them empty.
            if (const ButtonSound* sound = soundOf(keyboard, modeFor(doc, event.hand, event.tick), event.button))
                event.pitches = sound->pitches;
            events.push_back(std::move(event));
            writtenPitches.emplace_back();
        }
        eventOfNote[noteIndex] = static_cast<int>(it->second);
        auto& written = writtenPitches[it->second];
        if (std::find(written.begin(), written.end(), note.pitch) == written.end()) written.push_back(note.pitch);
    }
}

// Step 3: chords written as single notes carry the notes that were written.
void addWrittenChordNotes(PlayerDocument& doc, const std::vector<std::vector<int>>& writtenPitches) {
    auto& events = doc.score.events;
    std::vector<const ButtonSound*> sounds(events.size(), nullptr);
    bool singleNoteChords = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].hand != Hand::L) continue;
        sounds[i] = soundOf(doc.instrument->leftHand, documentLeftModeAt(doc, events[i].tick), events[i].button);
        // One chord button with a single distinct written pitch is enough for the whole document:
        // the sounding left-hand events whose role is not Note then all carry their written
        // pitches.
        if (sounds[i] && isChordRole(sounds[i]->role) && writtenPitches[i].size() == 1) singleNoteChords = true;
    }
    if (!singleNoteChords) return;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (sounds[i] && sounds[i]->role != Role::Note) events[i].written = writtenPitches[i];
}

// Step 5: a button pressed again while held is released just before.
void shortenRepressed(std::vector<PlayerEvent>& events) {
    std::unordered_map<std::string, std::size_t> last[2];
    for (std::size_t i = 0; i < events.size(); ++i) {
        auto& held = last[events[i].hand == Hand::L];
        auto it = held.find(events[i].button);
        if (it != held.end()) {
            PlayerEvent& before = events[it->second];
            // Presses at 0 and 240 with a first length of 480 leave 240 - 0 - 30 = 210 ticks; with
            // the second press at 20 the result would be -10, so 1 is used. The list has to be in
            // tick order.
            if (before.tick + before.dur > events[i].tick)
                before.dur = std::max<Tick>(1, events[i].tick - before.tick - kRepressGap);
            it->second = i;
        } else {
            held.emplace(events[i].button, i);
        }
    }
}

}  // namespace

std::string documentLeftModeAt(const PlayerDocument& doc, Tick tick) {
    std::ptrdiff_t i = lastAtOrBefore(doc.score.leftMode, tick);
    if (i >= 0) return doc.score.leftMode[static_cast<std::size_t>(i)].mode;
    const auto& modes = doc.instrument->leftHand.modes();
    return modes.empty() ? std::string() : modes.front().id;
}

BuiltPlayerDocument buildPlayerDocument(const Project& project, const CreatedWith& createdWith) {
    BuiltPlayerDocument built;
    PlayerDocument& doc = built.document;
    doc.manifest.createdWith = createdWith;
    doc.manifest.meta = project.meta;
    doc.instrument = project.instrument;
    PlayerScore& score = doc.score;
    score.ppq = project.ppq;
    score.tempo = project.tempo;
    score.timeSignatures = project.timeSignatures;
    if (project.keySignatures && !project.keySignatures->empty()) score.keySignatures = project.keySignatures;
    score.chordNotes = project.chordNotes;
    score.expression = project.expression;
    score.leftMode = documentLeftMode(project);
    score.registers = project.registers;

    std::vector<int> eventOfNote(project.notes.size(), -1);
    std::vector<std::vector<int>> writtenPitches;
    collectEvents(project, doc, eventOfNote, writtenPitches);
    addWrittenChordNotes(doc, writtenPitches);

    // Step 4: by tick, the left hand first; the event numbers follow this order.
    std::vector<std::size_t> order(score.events.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stable, so events of one hand at one tick keep the order of their notes.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const PlayerEvent& x = score.events[a];
        const PlayerEvent& y = score.events[b];
        if (x.tick != y.tick) return x.tick < y.tick;
        return x.hand == Hand::L && y.hand == Hand::R;
    });
    std::vector<PlayerEvent> sorted;
    sorted.reserve(order.size());
    std::vector<int> idOfEvent(order.size());
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        sorted.push_back(std::move(score.events[order[rank]]));
        sorted.back().id = static_cast<int>(rank) + 1;
        // If the event collected at position 2 comes first, idOfEvent[2] is 1.
        idOfEvent[order[rank]] = static_cast<int>(rank) + 1;
    }
    score.events = std::move(sorted);
    // Needs the sorted list, and must come before the length is taken from the ends of the events.
    shortenRepressed(score.events);

    score.dynamics = project.dynamics;
    score.bellows = project.bellows;
    score.labels = project.labels;

    std::unordered_map<int, int> eventIdOfNoteId;
    std::size_t index = 0;
    for (const Note& note : project.notes) {
        if (eventOfNote[index] >= 0) eventIdOfNoteId[note.id] = idOfEvent[static_cast<std::size_t>(eventOfNote[index])];
        ++index;
    }
    for (const Slur& slur : project.slurs.get()) {
        auto from = eventIdOfNoteId.find(slur.from);
        auto to = eventIdOfNoteId.find(slur.to);
        // A slur is dropped when one of its notes has no press or when both belong to the same
        // press.
        if (from == eventIdOfNoteId.end() || to == eventIdOfNoteId.end() || from->second == to->second) continue;
        score.slurs.push_back({from->second, to->second});
    }
    for (const Note& note : project.notes) {
        if (!note.ghost || note.isSkipped()) continue;
        // Without a hand, pitch 59 goes to the left and 60 to the right.
        score.hints.push_back(
            {note.hand.value_or(note.pitch < 60 ? Hand::L : Hand::R), note.tick, note.pitch, note.alter});
    }
    for (const PlayerEvent& e : score.events)
        doc.manifest.lengthTicks = std::max(doc.manifest.lengthTicks, e.tick + e.dur);

    built.issues = validatePlayerDocument(doc);
    return built;
}

}  // namespace plivora
