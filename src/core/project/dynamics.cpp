#include "project/dynamics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace plivora {

namespace {

struct NamedLevel {
    std::string_view name;
    double value;
};

constexpr std::array<NamedLevel, 8> kLevelEvents{{
    {"ppp", 0.2},
    {"pp", 0.3},
    {"p", 0.42},
    {"mp", 0.55},
    {"mf", 0.67},
    {"f", 0.8},
    {"ff", 0.9},
    {"fff", 1.0},
}};

// The marks a level is written as: pp to ff, softest first (on a tie the
// softer mark wins).
constexpr std::span<const NamedLevel, 6> kMarkLevels{kLevelEvents.data() + 1, 6};

constexpr std::array<std::string_view, 7> kSpikes{"sf", "sfz", "sffz", "fz", "rfz", "sfp", "sfpp"};

Tick roundTick(double tick) { return static_cast<Tick>(std::floor(tick + 0.5)); }

// At one tick: hairpin ends, then levels, spikes and fp, then hairpin starts.
int orderAtTick(const DynamicEvent& e) {
    if (e.kind != DynamicEventKind::Wedge) return 1;
    return e.dir == 0 ? 0 : 2;
}

// The volume curve, ascending by tick. A spike or fp adds its fall a little
// later; a point written before that fall (another mark soon after, or one of
// another part at the same tick) replaces it and everything after it, so the
// curve stays sorted and the last point written at a tick wins.
class Curve {
public:
    void add(double tick, double value, CurveShape shape) {
        Tick t = roundTick(tick);
        while (!points_.empty() && points_.back().tick >= t) points_.pop_back();
        points_.push_back({t, std::clamp(value, kMinCurveValue, 1.0), shape});
    }
    bool lastIsLinearAt(double tick) const {
        return !points_.empty() && points_.back().tick == roundTick(tick) && points_.back().shape == CurveShape::Linear;
    }
    std::vector<ExpressionPoint> finish() {
        if (!points_.empty() && points_.front().tick > 0)
            points_.insert(points_.begin(), {0, kDefaultLevel, CurveShape::Step});
        return std::move(points_);
    }

private:
    std::vector<ExpressionPoint> points_;
};

// Over the sorted events, which keep the events of one tick together: for
// each event, the highest level written at its tick and the index of the
// next level event after it. Found once, so that a file of many dynamics at
// one tick costs no more than one of few.
struct LevelIndex {
    std::vector<double> highestAtTick;
    std::vector<std::size_t> nextLevel;  // events.size() when none

    explicit LevelIndex(const std::vector<DynamicEvent>& events)
        : highestAtTick(events.size()), nextLevel(events.size()) {
        for (std::size_t first = 0; first < events.size();) {
            std::size_t end = first;
            double best = events[first].value;
            for (; end < events.size() && events[end].tick == events[first].tick; ++end)
                if (events[end].kind == DynamicEventKind::Level) best = std::max(best, events[end].value);
            for (std::size_t i = first; i < end; ++i) highestAtTick[i] = best;
            first = end;
        }
        std::size_t next = events.size();
        for (std::size_t i = events.size(); i-- > 0;) {
            nextLevel[i] = next;
            if (events[i].kind == DynamicEventKind::Level) next = i;
        }
    }
};

// The level a hairpin ending at events[i] leads to: the first later level mark
// within a whole note, else one step further in its direction.
double hairpinTarget(const std::vector<DynamicEvent>& events, const LevelIndex& index, std::size_t i, double level,
                     int dir) {
    std::size_t j = index.nextLevel[i];
    if (j < events.size() && events[j].tick - events[i].tick <= static_cast<double>(kHairpinTargetTicks))
        return events[j].value;
    return level + kHairpinStep * dir;
}

const NamedLevel& nearestMark(double value) {
    const NamedLevel* best = &kMarkLevels[0];
    for (const NamedLevel& mark : kMarkLevels)
        if (std::fabs(mark.value - value) < std::fabs(best->value - value)) best = &mark;
    return *best;
}

}  // namespace

std::vector<ExpressionPoint> settledCurve(std::vector<ExpressionPoint> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const ExpressionPoint& a, const ExpressionPoint& b) { return a.tick < b.tick; });
    std::vector<ExpressionPoint> curve;
    for (const ExpressionPoint& p : points) {
        if (!curve.empty() && curve.back().tick == p.tick)
            curve.back() = p;  // the last at a tick remains
        else
            curve.push_back(p);
    }
    if (curve.empty())
        curve.push_back({0, kDefaultLevel, CurveShape::Step});
    else if (curve.front().tick != 0)
        curve.insert(curve.begin(), {0, curve.front().value, CurveShape::Step});
    return curve;
}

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
    const LevelIndex index(events);
    Curve curve;
    double level = kDefaultLevel;
    int dir = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const DynamicEvent& e = events[i];
        switch (e.kind) {
            case DynamicEventKind::Level: {
                level = index.highestAtTick[i];
                bool linear = dir != 0 || curve.lastIsLinearAt(e.tick);
                curve.add(e.tick, level, linear ? CurveShape::Linear : CurveShape::Step);
                dir = 0;
                break;
            }
            case DynamicEventKind::Wedge:
                if (e.dir != 0) {
                    curve.add(e.tick, level, CurveShape::Step);
                    dir = e.dir;
                } else if (dir != 0) {
                    level = hairpinTarget(events, index, i, level, dir);
                    curve.add(e.tick, level, CurveShape::Linear);
                    dir = 0;
                }
                break;
            case DynamicEventKind::Spike:
                curve.add(e.tick, std::max(kSpikeLevel, level + kSpikeRise), CurveShape::Step);
                curve.add(e.tick + kAccentFallTicks, level, CurveShape::Linear);
                break;
            case DynamicEventKind::Fp:
                curve.add(e.tick, kSpikeLevel, CurveShape::Step);
                level = kFpLevel;
                curve.add(e.tick + kAccentFallTicks, level, CurveShape::Linear);
                break;
        }
    }
    return curve.finish();
}

std::vector<DynamicMark> dynamicsFromEvents(std::vector<DynamicEvent> events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const DynamicEvent& a, const DynamicEvent& b) { return a.tick < b.tick; });
    std::vector<DynamicMark> marks;
    // The hairpin still open; an index, not an optional, which GCC 12 takes
    // for read uninitialised.
    constexpr std::size_t kNoneOpen = SIZE_MAX;
    std::size_t open = kNoneOpen;
    std::array<bool, kMarkLevels.size()> markedAtTick{};
    std::optional<Tick> markedTick;
    auto close = [&](Tick tick) {
        if (open != kNoneOpen) marks[open].end = tick;
        open = kNoneOpen;
    };
    for (const DynamicEvent& e : events) {
        Tick tick = roundTick(e.tick);
        if (e.kind == DynamicEventKind::Level) {
            close(tick);
            const NamedLevel& mark = nearestMark(e.value);
            // Marks are added in tick order: a twin can only be one of this tick's.
            if (tick != markedTick) markedAtTick.fill(false);
            markedTick = tick;
            std::size_t slot = static_cast<std::size_t>(&mark - kMarkLevels.data());
            if (!markedAtTick[slot]) marks.push_back({tick, std::string(mark.name), std::nullopt});
            markedAtTick[slot] = true;
        } else if (e.kind == DynamicEventKind::Wedge) {
            close(tick);
            if (e.dir != 0) {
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
            events.push_back(DynamicEvent::level(static_cast<double>(m.tick), *value));
        }
    }
    return expressionFromEvents(std::move(events));
}

}  // namespace plivora
