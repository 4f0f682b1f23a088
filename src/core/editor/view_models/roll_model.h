#pragma once

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "edit/mark_operations.h"
#include "project/project.h"

namespace plivora {

// The piano roll's fixed sizes, in pixels.
namespace roll {
inline constexpr double kRowHeight = 12;
inline constexpr double kHeaderHeight = 64;
inline constexpr double kBarNumberY = 10;
inline constexpr double kModeStripY = 20;
inline constexpr double kModeStripHeight = 14;
inline constexpr double kRightRegisterY = 36;
inline constexpr double kLeftRegisterY = 50;
inline constexpr double kRegisterHeight = 12;
inline constexpr double kResizeGrip = 6;
inline constexpr double kLaneHeight = 92;
inline constexpr double kLanePadding = 8;
inline constexpr double kPointHitRadius = 7;
inline constexpr double kNoteHeight = 10;
inline constexpr double kHalfNoteHeight = 5;
inline constexpr double kMinNoteWidth = 3;
}  // namespace roll

struct RollRect {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    bool overlaps(const RollRect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// Notes being dragged: displaced by a snapped tick offset and a pitch offset
// (a move) or lengthened by the tick offset (a resize).
struct RollDrag {
    enum class Kind { Move, Resize };
    Kind kind = Kind::Move;
    std::set<int> ids;
    Tick ticks = 0;
    int pitches = 0;
};

// Where everything of the roll lies for one project and zoom: computed once,
// read by painting and by every gesture.
class RollGeometry {
public:
    RollGeometry(const Project& project, double pxPerBeat);

    int low() const { return low_; }
    int high() const { return high_; }
    Tick endTick() const { return endTick_; }
    double scale() const { return scale_; }
    double width() const { return width_; }
    double height() const { return height_; }

    double x(double tick) const { return tick * scale_; }
    double tickAt(double x) const { return x / scale_; }
    double y(int pitch) const { return roll::kHeaderHeight + (high_ - pitch) * roll::kRowHeight; }
    int pitchAt(double y) const;

    // The note's rectangle, displaced by the drag when it is dragged.
    RollRect noteRect(std::size_t index, const RollDrag* drag = nullptr) const;
    bool halfHeight(std::size_t index) const { return half_[index]; }
    // The notes whose rectangles may meet the ticks, in project order.
    std::vector<std::size_t> notesBetween(double fromTick, double toTick) const;
    // The last note in project order whose rectangle holds the point.
    std::optional<std::size_t> hit(double px, double py, const RollDrag* drag = nullptr) const;
    // The ids of the notes whose rectangles overlap the box.
    std::vector<int> boxed(const RollRect& box) const;
    // Whether the point lies in the resize grip of the undisplaced note.
    bool inResizeGrip(std::size_t index, double px) const;

private:
    const Project* project_;
    int low_ = 57;
    int high_ = 75;
    Tick endTick_ = 0;
    double scale_ = 0.05;
    double width_ = 0;
    double height_ = 0;
    std::vector<bool> half_;
    Tick bucketTicks_ = 3840;
    std::vector<std::vector<std::size_t>> buckets_;  // the notes touching each stretch of ticks
};

// The band of pitches to centre after an open: the densest window of rows
// among the notes of the first screen, as its lowest and highest pitch.
std::optional<std::pair<int, int>> firstScreenPitches(const Project& project, double scale, double visibleWidth,
                                                      double visibleRowsHeight);

// The expression lane.
namespace lane {
double yOf(double value);
double valueAt(double y);
// The point within the hit radius of (x, y), by index.
std::optional<std::size_t> pointAt(const std::vector<ExpressionPoint>& curve, double scale, double x, double y);
// The point dragged to (x, y): the first stays at tick 0; the others snap to
// a sixteenth, at least a sixteenth from their neighbours.
std::vector<ExpressionPoint> dragged(std::vector<ExpressionPoint> curve, std::size_t index, double scale, int ppq,
                                     double x, double y);
// A linear point added at (x, y), in tick order; its index.
std::pair<std::vector<ExpressionPoint>, std::size_t> added(std::vector<ExpressionPoint> curve, double scale, int ppq,
                                                           double x, double y);
std::vector<ExpressionEdit> asEdits(const std::vector<ExpressionPoint>& curve);
}  // namespace lane

}  // namespace plivora
