/*
 * Turns the press score, which counts in ticks, into a timeline in seconds. buildTimeline makes
 * one TempoMap from the score's tempo list and runs the presses, the expression points and the
 * left-mode changes through it, taking the reeds and the finger display from the instrument on the
 * way. The two lookups by time search their lists by bisection, so those lists have to ascend in
 * time; they are filled in score order and not sorted here.
 */
#include "playback/timeline.h"

#include <algorithm>

#include "playback/tempo_map.h"

namespace plivora {

namespace {

// The hand's register at a tick of the document: its last change at or
// before the tick, looked up in the instrument's set; else the set's first.
const std::vector<Reed>& reedsInForce(const PlayerDocument& document, Hand hand, Tick tick) {
    // Static, since the function returns a reference that must outlive the call; it serves a hand
    // whose set has no registers.
    static const std::vector<Reed> kSingleReed{Reed{}};
    const RegisterSet& set = registersOf(*document.instrument);
    const std::vector<Register>& list = hand == Hand::R ? set.right : set.left;
    const auto& changes = hand == Hand::R ? document.score.registers.right : document.score.registers.left;
    std::ptrdiff_t i = lastAtOrBefore(changes, tick);
    if (i >= 0) {
        const std::string& id = changes[static_cast<std::size_t>(i)].registerId;
        for (const Register& r : list)
            if (r.id == id) return r.reeds;
    }
    return list.empty() ? kSingleReed : list.front().reeds;
}

bool has(const std::vector<Articulation>& list, Articulation a) {
    return std::find(list.begin(), list.end(), a) != list.end();
}

// A left-hand finger is hidden when it is unset or the customary finger of
// the button's role in the mode in force.
bool fingerHidden(const PlayerDocument& document, const PlayerEvent& event) {
    if (event.hand != Hand::L) return false;
    if (!event.finger) return true;
    const ButtonSound* sound =
        soundOf(document.instrument->leftHand, documentLeftModeAt(document, event.tick), event.button);
    // A button that is silent in this mode has no role to compare with, so its finger stays
    // visible.
    return sound && !showsFinger(*sound, event.finger);
}

}  // namespace

PlaybackTimeline buildTimeline(const PlayerDocument& document) {
    const PlayerScore& score = document.score;
    TempoMap tempo(score.ppq, score.tempo);
    auto sec = [&](Tick t) { return tempo.tickToSeconds(static_cast<double>(t)); };

    PlaybackTimeline timeline;
    timeline.presses.reserve(score.events.size());
    double latestEnd = 0;
    for (const PlayerEvent& event : score.events) {
        Press press;
        press.id = event.id;
        press.hand = event.hand;
        press.button = event.button;
        press.finger = event.finger;
        press.fingerHidden = fingerHidden(document, event);
        press.pitches = event.pitches;
        press.reeds = reedsInForce(document, event.hand, event.tick);
        if (has(event.articulations, Articulation::Accent)) press.gain = kAccentGain;
        double length = static_cast<double>(event.dur);
        // Half of 480 ticks is 240, but a press of 1 tick stays at 1 instead of 0.5.
        if (has(event.articulations, Articulation::Staccato)) length = std::max(1.0, length * kStaccatoFactor);
        press.start = sec(event.tick);
        // The end is converted from its own tick, so a tempo change during the press is counted.
        press.end = tempo.tickToSeconds(static_cast<double>(event.tick) + length);
        latestEnd = std::max(latestEnd, press.end);
        timeline.maxPress = std::max(timeline.maxPress, press.end - press.start);
        timeline.presses.push_back(std::move(press));
    }
    // Presses may end after the manifest's length, so the later of the two counts.
    timeline.duration = std::max(sec(document.manifest.lengthTicks), latestEnd);
    for (const ExpressionPoint& p : score.expression) timeline.curve.push_back({sec(p.tick), p.value, p.shape});
    for (const LeftModeChange& m : score.leftMode) timeline.modes.push_back({sec(m.tick), m.mode});
    return timeline;
}

std::string timelineModeAt(const PlaybackTimeline& timeline, double time, const std::string& defaultMode) {
    // The first change later than `time`; the one before it is in force, so a change exactly at
    // `time` already counts.
    auto after = std::upper_bound(timeline.modes.begin(), timeline.modes.end(), time,
                                  [](double t, const ModePoint& m) { return t < m.time; });
    return after == timeline.modes.begin() ? defaultMode : (after - 1)->mode;
}

double curveValueAt(const std::vector<CurvePoint>& curve, double position, double fallback) {
    if (curve.empty()) return fallback;
    auto after = std::upper_bound(curve.begin(), curve.end(), position,
                                  [](double t, const CurvePoint& p) { return t < p.time; });
    if (after == curve.begin()) return curve.front().value;
    const CurvePoint& point = *(after - 1);
    // The shape of the later point decides: without Linear the value is held. The time check keeps
    // the divisor below above zero. With 0.2 at 0 and a linear 0.6 at 2, position 1 gives f = 0.5
    // and the value 0.4.
    if (after == curve.end() || after->shape != CurveShape::Linear || after->time <= point.time) return point.value;
    double f = (position - point.time) / (after->time - point.time);
    return point.value + (after->value - point.value) * f;
}

std::size_t notesWithoutButton(const Project& project) {
    std::size_t count = 0;
    for (const Note& note : project.notes)
        if (!note.isSkipped() && (!note.hand || !note.assignment)) ++count;
    return count;
}

}  // namespace plivora
