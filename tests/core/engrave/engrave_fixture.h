#pragma once

// A notation engraved onto a recording surface, with the coordinates a test
// needs to say where things should land.
#include <cmath>

#include "core/notation/notation_fixture.h"
#include "engrave/render_score.h"
#include "support/recording_surface.h"

namespace plivora::testing {

inline constexpr ScoreRect kStrip{0, 0, 3000, 600};
inline constexpr double kScale = 0.05;

struct Engraved {
    RecordingSurface surface;
    double sp = 0;
    SystemPlacement place;
    double musicLeft = 0;
    double x(double tick) const { return musicLeft + 2.2 * sp + tick * kScale; }
    double y(Hand hand, int step) const { return stepY(place, sp, hand, step); }
    int stepAt(Hand hand, double y) const {
        return bottomLineStep(hand) + static_cast<int>(std::lround((bottomLineY(place, sp, hand) - y) / (sp / 2)));
    }
};

inline Engraved engraveStrip(const Notation& n, RenderOptions options = {}, bool font = true) {
    Engraved e;
    e.surface = RecordingSurface(font);
    options.scroll.scale = kScale;
    e.sp = staffSpaceFor(kStrip.height, kMaxStaffSpace, &n);
    e.place = systemTop(kStrip, e.sp, &n);
    e.musicLeft = kStrip.x + headerWidth(n, e.sp);
    renderScore(e.surface, n, kStrip, options);
    return e;
}

// A one-hand notation made straight from segments (for shapes the notation
// builder would not produce on its own); each head its own event.
struct SegSpec {
    Tick tick, len;
    double value;
    std::vector<int> steps;
    std::optional<int> beam;
    bool stemUp = true;
};
inline Notation handMade(const std::vector<SegSpec>& specs) {
    Notation n;
    n.keys = {{0, 0}};
    n.bars = {{0, 3840, 4, 4}};
    for (const SegSpec& spec : specs) {
        NoteSegment seg;
        seg.tick = spec.tick;
        seg.len = spec.len;
        seg.value = spec.value;
        seg.beam = spec.beam;
        seg.stemUp = spec.stemUp;
        for (int step : spec.steps) {
            NotationEvent event;
            event.id = static_cast<int>(n.events.size()) + 1;
            event.tick = spec.tick;
            event.end = spec.tick + spec.len;
            n.events.push_back(event);
            seg.heads.push_back({60, step, 0, std::nullopt, n.events.size() - 1, false});
        }
        n.segments[0].push_back(seg);
        n.maxLen = std::max(n.maxLen, spec.len);
    }
    return n;
}

}  // namespace plivora::testing
