#pragma once

#include <QPainter>
#include <QRectF>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "editor/state/editor_state.h"
#include "editor/view_models/roll_model.h"

namespace plivora::render {

// Everything the piano roll and its lane show, for one frame.
struct RollScene {
    const Project* project = nullptr;
    const RollGeometry* geometry = nullptr;
    const std::set<int>* selection = nullptr;
    const std::set<int>* errors = nullptr;
    const RollDrag* drag = nullptr;
    std::optional<RollRect> box;  // the selection box being drawn
    std::optional<Tick> playhead;
    std::optional<RegisterBar> registerBar;
    std::map<std::string, std::string> modeNames;  // mode id -> name
    std::map<std::string, std::string> rightRegisterNames;
    std::map<std::string, std::string> leftRegisterNames;
    std::function<std::string(int pitch)> pitchName;
    const std::vector<ExpressionPoint>* curve = nullptr;  // the lane's, possibly being dragged
    std::optional<std::size_t> draggedPoint;
};

// Where the name of a strip stretch from `x0` to `x1` starts when the view
// begins at `visibleLeft`: 4 after the stretch's start, or pinned 4 after the
// view's left edge once that start has scrolled away, and pushed out with the
// stretch's end rather than drawn over the next stretch.
double stickyLabelX(double x0, double x1, double visibleLeft, double textWidth);

// Paints the part of the roll within `clip` (roll coordinates: x from the
// first tick, y from the top of the header) with the header at the top.
void paintRollRows(QPainter& p, const RollScene& scene, const QRectF& clip);
void paintRollNotes(QPainter& p, const RollScene& scene, const QRectF& clip);
// `clip` starts at the view's left edge: the strips' names stay in sight.
void paintRollHeader(QPainter& p, const RollScene& scene, const QRectF& clip);
// The octave labels at the left edge of the visible rows.
void paintOctaveLabels(QPainter& p, const RollScene& scene, double left, const QRectF& clip);
// The lane within `clip` (x in roll coordinates, y from the lane's top).
void paintLane(QPainter& p, const RollScene& scene, const QRectF& clip);
void paintLaneLabels(QPainter& p, double left);

}  // namespace plivora::render
