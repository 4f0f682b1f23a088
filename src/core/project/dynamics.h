#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "project/project.h"

namespace plivora {

// The readers' common report of dynamics, before it becomes a curve and marks.
enum class DynamicEventKind { Level, Wedge, Spike, Fp };

struct DynamicEvent {
    double tick = 0;
    DynamicEventKind kind = DynamicEventKind::Level;
    double value = 0;  // Level: the level
    int dir = 0;       // Wedge: 1 crescendo starts, -1 diminuendo starts, 0 a hairpin ends

    static DynamicEvent level(double tick, double value) { return {tick, DynamicEventKind::Level, value, 0}; }
    static DynamicEvent wedge(double tick, int dir) { return {tick, DynamicEventKind::Wedge, 0, dir}; }
    static DynamicEvent spike(double tick) { return {tick, DynamicEventKind::Spike, 0, 0}; }
    static DynamicEvent fp(double tick) { return {tick, DynamicEventKind::Fp, 0, 0}; }
    friend bool operator==(const DynamicEvent&, const DynamicEvent&) = default;
};

inline constexpr double kDefaultLevel = 0.67;  // "mf"
inline constexpr double kHairpinStep = 0.12;
inline constexpr double kMinCurveValue = 0.05;
inline constexpr double kSpikeLevel = 0.8;
inline constexpr double kSpikeRise = 0.15;
inline constexpr double kFpLevel = 0.42;
inline constexpr Tick kAccentFallTicks = 120;      // a 32nd note
inline constexpr Tick kHairpinTargetTicks = 3840;  // a whole note

// The event of a written dynamic ("p", "sfz", "fp", ...), or none.
std::optional<DynamicEvent> dynamicEventFor(std::string_view name, double tick);

// The value of one of the six marks a project holds ("pp" ... "ff"), or none.
std::optional<double> markLevel(std::string_view mark);

// The volume curve as a project holds it: in tick order (stable), the last
// point written at a tick the one kept there, and a first point at tick 0 at
// the first level ("mf" for an empty curve).
std::vector<ExpressionPoint> settledCurve(std::vector<ExpressionPoint> points);

std::vector<ExpressionPoint> expressionFromEvents(std::vector<DynamicEvent> events);
std::vector<DynamicMark> dynamicsFromEvents(std::vector<DynamicEvent> events);
std::vector<ExpressionPoint> expressionFromDynamics(const std::vector<DynamicMark>& marks);

}  // namespace plivora
