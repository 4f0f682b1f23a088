/*
 * Checks a player document and collects what it finds as issues instead of stopping at the first.
 * The lists of the score are checked one by one, then a single walk goes over the events with a
 * separate HandState for each hand. checkEvent compares an event with the instrument and with the
 * presses of the same hand that are still held, and then adds it to that state. The held-press
 * checks rely on events in tick order; a step backwards is reported, but the walk goes on.
 */
#include <algorithm>
#include <map>

#include "player/player_document.h"

namespace plivora {

namespace {

// An empty list fails too; the callers then pass 0 in place of a first tick.
bool startsAtZero(std::size_t size, Tick firstTick) { return size > 0 && firstTick == 0; }

struct Sounding {
    Tick end;
    std::string button;
    std::optional<int> finger;
};

// The per-hand state of the walk over the events.
struct HandState {
    std::map<std::string, Tick> heldUntil;  // latest end per button
    std::vector<Sounding> sounding;
};

void checkEvent(const PlayerDocument& doc, const PlayerEvent& e, HandState& hand, std::vector<PlayerIssue>& out) {
    auto issue = [&](IssueLevel level, const char* code) { out.push_back({level, code, e.id}); };
    const Keyboard& keyboard = doc.instrument->hand(e.hand);
    if (!keyboard.button(e.button)) {
        issue(IssueLevel::Error, "unknown-button");
        // Returns before the hand's state is touched, so an unknown button never counts as held.
        return;
    }
    // The same choice of mode as modeFor makes when the document is built, so the expected pitches
    // come from the same lookup.
    std::string mode = e.hand == Hand::R ? (keyboard.modes().empty() ? std::string() : keyboard.modes().front().id)
                                         : documentLeftModeAt(doc, e.tick);
    const ButtonSound* sound = soundOf(keyboard, mode, e.button);
    if (sound) {
        std::vector<int> expected = sound->pitches;
        std::vector<int> actual = e.pitches;
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        // Order does not matter, but repeats do: 60 64 67 matches 67 60 64, while 60 60 differs
        // from 60.
        if (expected != actual) issue(IssueLevel::Error, "pitch-mismatch");
    } else {
        issue(IssueLevel::Error, "silent-button");
    }
    if (!e.finger)
        issue(IssueLevel::Warning, "missing-finger");
    else if (std::find(keyboard.fingers().begin(), keyboard.fingers().end(), *e.finger) == keyboard.fingers().end())
        issue(IssueLevel::Error, "bad-finger");

    Tick end = e.tick + e.dur;
    auto held = hand.heldUntil.find(e.button);
    // The end is exclusive: a press until 480 does not overlap one that starts at 480.
    if (held != hand.heldUntil.end() && held->second > e.tick) {
        issue(IssueLevel::Error, "button-overlap");
        held->second = std::max(held->second, end);
    } else {
        hand.heldUntil[e.button] = held != hand.heldUntil.end() ? std::max(held->second, end) : end;
    }

    // Ended presses go first, or they would count as buttons and fingers in use.
    std::erase_if(hand.sounding, [&](const Sounding& s) { return s.end <= e.tick; });
    if (hand.sounding.size() + 1 > keyboard.fingers().size()) issue(IssueLevel::Error, "too-many-buttons");
    // An unset finger is ruled out first, because two empty optionals compare equal. The same
    // button is left to the overlap check above.
    if (e.finger && std::any_of(hand.sounding.begin(), hand.sounding.end(),
                                [&](const Sounding& s) { return s.finger == e.finger && s.button != e.button; }))
        issue(IssueLevel::Error, "finger-conflict");
    hand.sounding.push_back({end, e.button, e.finger});
}

}  // namespace

std::vector<PlayerIssue> validatePlayerDocument(const PlayerDocument& doc) {
    std::vector<PlayerIssue> out;
    const PlayerScore& s = doc.score;
    if (s.ppq <= 0) out.push_back({IssueLevel::Error, "bad-ppq", std::nullopt});
    if (!startsAtZero(s.tempo.size(), s.tempo.empty() ? 0 : s.tempo.front().tick))
        out.push_back({IssueLevel::Error, "missing-start", std::nullopt});
    if (!startsAtZero(s.timeSignatures.size(), s.timeSignatures.empty() ? 0 : s.timeSignatures.front().tick))
        out.push_back({IssueLevel::Error, "missing-start", std::nullopt});
    if (!startsAtZero(s.expression.size(), s.expression.empty() ? 0 : s.expression.front().tick))
        out.push_back({IssueLevel::Error, "missing-start", std::nullopt});
    for (const LeftModeChange& change : s.leftMode)
        if (!doc.instrument->leftHand.mode(change.mode))
            out.push_back({IssueLevel::Error, "unknown-mode", std::nullopt});
    const RegisterSet& registers = registersOf(*doc.instrument);
    auto known = [](const std::vector<Register>& list, const std::string& id) {
        return std::any_of(list.begin(), list.end(), [&](const Register& r) { return r.id == id; });
    };
    // An unknown register is a warning, and buildTimeline falls back to the first register of the
    // set.
    for (const RegisterChange& c : s.registers.right)
        if (!known(registers.right, c.registerId))
            out.push_back({IssueLevel::Warning, "unknown-register", std::nullopt});
    for (const RegisterChange& c : s.registers.left)
        if (!known(registers.left, c.registerId))
            out.push_back({IssueLevel::Warning, "unknown-register", std::nullopt});

    HandState hands[2];
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        const PlayerEvent& e = s.events[i];
        // Compared with the event just before: ticks 0, 480, 240, 300 report the 240 alone.
        if (i > 0 && e.tick < s.events[i - 1].tick) out.push_back({IssueLevel::Error, "unsorted", e.id});
        if (e.dur <= 0) out.push_back({IssueLevel::Error, "bad-duration", e.id});
        // The hand is typed, so a press for a third hand cannot be built.
        checkEvent(doc, e, hands[e.hand == Hand::L], out);
    }
    return out;
}

}  // namespace plivora
