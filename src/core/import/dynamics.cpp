/*
 * Converts between three views of loudness: timed events, an expression curve and printed dynamic
 * marks. Names become events; events become either curve points or marks; marks become events
 * again and then go through the same curve builder. Both converters sort their own copy of the
 * events, then walk it once while carrying state: the current level and open direction for the
 * curve, the open hairpin for the marks. Accents shape the curve but leave no mark.
 */
#include "import/dynamics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace plivora {

namespace {

struct NamedLevel {
    std::string_view name;
    double value;
};

constexpr std::array<NamedLevel, 8> kLevelEvents{{
    {"ppp", 0.2}, {"pp", 0.3}, {"p", 0.42}, {"mp", 0.55}, {"mf", 0.67}, {"f", 0.8}, {"ff", 0.9}, {"fff", 1.0},
}};

// Softest first: on a tie the softer mark wins.
constexpr std::array<NamedLevel, 6> kMarkLevels{{
    {"pp", 0.3}, {"p", 0.42}, {"mp", 0.55}, {"mf", 0.67}, {"f", 0.8}, {"ff", 0.9},
}};

constexpr std::array<std::string_view, 7> kSpikes{"sf", "sfz", "sffz", "fz", "rfz", "sfp", "sfpp"};

// Halves round up: 2.5 becomes 3 and -2.5 becomes -2.
Tick roundTick(double tick) { return static_cast<Tick>(std::floor(tick + 0.5)); }

// At one tick: hairpin ends, then levels, spikes and fp, then hairpin starts.
int orderAtTick(const DynamicEvent& e) {
    if (e.kind != DynamicEventKind::Wedge) return 1;
    return e.dir == 0 ? 0 : 2;
}

class Curve {
public:
    // A point on the same rounded tick as the last one replaces it, so the later call sets both
    // value and shape.
    void add(double tick, double value, CurveShape shape) {
        Tick t = roundTick(tick);
        if (!points_.empty() && points_.back().tick == t) points_.pop_back();
        points_.push_back({t, std::clamp(value, kMinCurveValue, 1.0), shape});
    }
    bool lastIsLinearAt(double tick) const {
        return !points_.empty() && points_.back().tick == roundTick(tick) && points_.back().shape == CurveShape::Linear;
    }
    std::vector<ExpressionPoint> finish() {
        // A curve whose first point comes after tick 0 gets the default level there, so that its
        // start is defined.
        if (!points_.empty() && points_.front().tick > 0) points_.insert(points_.begin(), {0, kDefaultLevel, CurveShape::Step});
        return std::move(points_);
    }

private:
    std::vector<ExpressionPoint> points_;
};

// Over the sorted events, which keep the events of one tick together.
double highestLevelAt(const std::vector<DynamicEvent>& events, std::size_t i) {
    // Backs up to the first event of the tick, so that every level there counts whichever one is
    // asked about: p and f together give 0.8.
    std::size_t first = i;
    while (first > 0 && events[first - 1].tick == events[i].tick) --first;
    double best = events[i].value;
    for (std::size_t j = first; j < events.size() && events[j].tick == events[i].tick; ++j)
        if (events[j].kind == DynamicEventKind::Level) best = std::max(best, events[j].value);
    return best;
}

// The level a hairpin ending at events[i] leads to: the first later level mark
// within a whole note, else one step further in its direction.
double hairpinTarget(const std::vector<DynamicEvent>& events, std::size_t i, double level, int dir) {
    for (std::size_t j = i + 1; j < events.size(); ++j) {
        // The events are sorted, so nothing after this one can be in range; a mark exactly at the
        // limit still counts.
        if (events[j].tick - events[i].tick > static_cast<double>(kHairpinTargetTicks)) break;
        if (events[j].kind == DynamicEventKind::Level) return events[j].value;
    }
    return level + kHairpinStep * dir;
}

// Levels beyond the six marks go to the nearest end: 0.2 (ppp) gives pp and 1.0 (fff) gives ff.
const NamedLevel& nearestMark(double value) {
    const NamedLevel* best = &kMarkLevels[0];
    for (const NamedLevel& mark : kMarkLevels)
        if (std::fabs(mark.value - value) < std::fabs(best->value - value)) best = &mark;
    return *best;
}

}  // namespace

std::optional<DynamicEvent> dynamicEventFor(std::string_view name, double tick) {
    for (const NamedLevel& level : kLevelEvents)
        if (level.name == name) return DynamicEvent::level(tick, level.value);
    for (std::string_view spike : kSpikes)
        if (spike == name) return DynamicEvent::spike(tick);
    if (name == "fp") return DynamicEvent::fp(tick);
    return std::nullopt;
}

std::optional<double> markLevel(std::string_view mark) {
    for (const NamedLevel& level : kMarkLevels)
        if (level.name == mark) return level.value;
    return std::nullopt;
}

std::vector<ExpressionPoint> expressionFromEvents(std::vector<DynamicEvent> events) {
    std::stable_sort(events.begin(), events.end(), [](const DynamicEvent& a, const DynamicEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        return orderAtTick(a) < orderAtTick(b);
    });
    Curve curve;
    double level = kDefaultLevel;
    int dir = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const DynamicEvent& e = events[i];
        switch (e.kind) {
            case DynamicEventKind::Level: {
                level = highestLevelAt(events, i);
                // A level ends a hairpin that is still open, so the line slopes to it. If the
                // hairpin ended on this very tick, its Linear point is already there and about to
                // be replaced; the shape must be kept or the slope would become a jump.
                bool linear = dir != 0 || curve.lastIsLinearAt(e.tick);
                curve.add(e.tick, level, linear ? CurveShape::Linear : CurveShape::Step);
                dir = 0;
                break;
            }
            case DynamicEventKind::Wedge:
                if (e.dir != 0) {
                    // Pins the level where the hairpin starts, so that the slope begins here and
                    // not at an earlier point.
                    curve.add(e.tick, level, CurveShape::Step);
                    dir = e.dir;
                } else if (dir != 0) {
                    // With p at 0.42, then a crescendo whose stop has an f within reach, the curve
                    // climbs to 0.8 by the stop, and the f later holds that level.
                    level = hairpinTarget(events, i, level, dir);
                    curve.add(e.tick, level, CurveShape::Linear);
                    dir = 0;
                }
                break;
            case DynamicEventKind::Spike:
                // A spike leaves `level` alone: the curve jumps up and slides back to where it
                // was.
                curve.add(e.tick, std::max(kSpikeLevel, level + kSpikeRise), CurveShape::Step);
                curve.add(e.tick + kAccentFallTicks, level, CurveShape::Linear);
                break;
            case DynamicEventKind::Fp:
                curve.add(e.tick, kSpikeLevel, CurveShape::Step);
                // Unlike a spike, fp moves the running level, so what follows continues from
                // kFpLevel.
                level = kFpLevel;
                curve.add(e.tick + kAccentFallTicks, level, CurveShape::Linear);
                break;
        }
    }
    return curve.finish();
}

std::vector<DynamicMark> dynamicsFromEvents(std::vector<DynamicEvent> events) {
    std::stable_sort(events.begin(), events.end(), [](const DynamicEvent& a, const DynamicEvent& b) { return a.tick < b.tick; });
    std::vector<DynamicMark> marks;
    std::optional<std::size_t> open;
    auto close = [&](Tick tick) {
        if (open) marks[*open].end = tick;
        open.reset();
    };
    for (const DynamicEvent& e : events) {
        Tick tick = roundTick(e.tick);
        if (e.kind == DynamicEventKind::Level) {
            close(tick);
            std::string name(nearestMark(e.value).name);
            // Marks are added in tick order, so a twin can only be at the end.
            bool present = false;
            for (auto m = marks.rbegin(); m != marks.rend() && m->tick == tick; ++m)
                present = present || (!m->isHairpin() && m->mark == name);
            if (!present) marks.push_back({tick, name, std::nullopt});
        } else if (e.kind == DynamicEventKind::Wedge) {
            close(tick);
            if (e.dir != 0) {
                // The end starts equal to the tick and is filled in by close; a hairpin that is
                // never closed keeps zero length and is erased below.
                marks.push_back({tick, e.dir > 0 ? "cresc" : "dim", tick});
                open = marks.size() - 1;
            }
        }
    }
    std::erase_if(marks, [](const DynamicMark& m) { return m.isHairpin() && *m.end <= m.tick; });
    return marks;
}

std::vector<ExpressionPoint> expressionFromDynamics(const std::vector<DynamicMark>& marks) {
    std::vector<DynamicEvent> events;
    for (const DynamicMark& m : marks) {
        if (m.isHairpin()) {
            events.push_back(DynamicEvent::wedge(static_cast<double>(m.tick), m.mark == "dim" ? -1 : 1));
            events.push_back(DynamicEvent::wedge(static_cast<double>(*m.end), 0));
        } else if (std::optional<double> value = markLevel(m.mark)) {
            // A mark that markLevel does not know adds no event and so leaves the curve unchanged.
            events.push_back(DynamicEvent::level(static_cast<double>(m.tick), *value));
        }
    }
    return expressionFromEvents(std::move(events));
}

}  // namespace plivora
