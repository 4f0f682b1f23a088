/*
 * Works out the geometry of the piano roll and of the expression lane, and finds what lies at a
 * point or in a box. The RollGeometry constructor does the costly work once: pitch range, size,
 * half-height flags and time buckets. It keeps a pointer to the project and refers to notes by
 * index, so the project must outlive it, and a changed note list needs a new geometry. Queries
 * first take a shortlist from notesBetween and then let noteRect decide. The lane functions
 * convert between curve points and pixels and return changed copies of the curve.
 */
#include "editor/view_models/roll_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <queue>

namespace plivora {

namespace {

constexpr std::size_t kMaxBuckets = 1u << 16;

// Notes of both hands on one pitch that overlap in time are drawn at half
// height. Per pitch, over the notes by start: each hand keeps the ends of its
// sounding notes and those of them not yet marked, so that every note is
// marked at most once and a dense piece costs no more than a sparse one.
std::vector<bool> halfHeightNotes(const Project& project) {
    // Works on note indices, so the result lines up with project.notes. Notes without a hand are
    // left out and keep their full height.
    std::vector<bool> half(project.notes.size(), false);
    std::map<int, std::vector<std::size_t>> byPitch;
    std::size_t i = 0;
    for (const Note& n : project.notes) {
        if (n.hand) byPitch[n.pitch].push_back(i);
        ++i;
    }
    for (auto& [pitch, list] : byPitch) {
        std::stable_sort(list.begin(), list.end(),
                         [&](std::size_t a, std::size_t b) { return project.notes[a].tick < project.notes[b].tick; });
        // The heap has the earliest end on top, so ended notes can be dropped from there without
        // looking at the others.
        struct Sounding {
            std::priority_queue<Tick, std::vector<Tick>, std::greater<>> ends;
            std::vector<std::size_t> unmarked;
        } hands[2];
        for (std::size_t k : list) {
            const Note& n = project.notes[k];
            int mine = *n.hand == Hand::R ? 0 : 1;
            // Ends at or before this start are dropped first: a note ending at 480 does not
            // overlap one beginning at 480. If any end remains, both sides are marked, as with R
            // from 0 to 480 and L from 240 to 720.
            Sounding& other = hands[1 - mine];
            while (!other.ends.empty() && other.ends.top() <= n.tick) other.ends.pop();
            if (!other.ends.empty()) {
                half[k] = true;
                // The list can still hold notes that have ended, hence the check of each end. It
                // can be cleared afterwards because starts only grow: a note that has ended by now
                // cannot overlap a later one.
                for (std::size_t u : other.unmarked)
                    if (project.notes[u].end() > n.tick) half[u] = true;
                other.unmarked.clear();
            }
            // The end is kept even for a marked note, since it can still cause later notes of the
            // other hand to be marked.
            hands[mine].ends.push(n.end());
            if (!half[k]) hands[mine].unmarked.push_back(k);
        }
    }
    return half;
}

}  // namespace

RollGeometry::RollGeometry(const Project& project, double pxPerBeat) : project_(&project) {
    // These starting values keep the octave from 60 to 72 in view. An empty project thus spans 57
    // to 75 with the margin, which is 19 rows.
    int lowest = 60, highest = 72;
    Tick latest = 0;
    for (const Note& n : project.notes) {
        lowest = std::min(lowest, n.pitch);
        highest = std::max(highest, n.pitch);
        latest = std::max(latest, n.end());
    }
    low_ = lowest - 3;
    high_ = highest + 3;
    // The roll is at least four beats long, and the width adds four more after the end. At 480
    // ticks and 40 pixels per beat, an empty project is (1920 + 1920) / 12 = 320 pixels wide.
    endTick_ = std::max<Tick>(4 * project.ppq, latest);
    scale_ = pxPerBeat / project.ppq;
    width_ = std::ceil(static_cast<double>(endTick_ + 4 * project.ppq) * scale_);
    height_ = roll::kHeaderHeight + (high_ - low_ + 1) * roll::kRowHeight;
    half_ = halfHeightNotes(project);

    // Buckets of whole bars, made coarser for very long pieces so that their
    // count stays bounded; a note is filed in every bucket it touches.
    bucketTicks_ = std::max<Tick>(4 * project.ppq, endTick_ / static_cast<Tick>(kMaxBuckets) + 1);
    // The division rounds down, so one bucket is added for the remainder and one beyond it: an end
    // at 5000 with buckets of 1920 gives 2 + 2 = 4.
    buckets_.resize(static_cast<std::size_t>(endTick_ / bucketTicks_) + 2);
    std::size_t index = 0;
    for (const Note& n : project.notes) {
        std::size_t first = static_cast<std::size_t>(n.tick / bucketTicks_);
        // The end tick is not part of the note, so one from 0 to 1920 stays in the first bucket of
        // 1920. The maximum keeps a note of zero length in the bucket of its start.
        std::size_t last = static_cast<std::size_t>(std::max(n.tick, n.end() - 1) / bucketTicks_);
        for (std::size_t b = first; b <= last && b < buckets_.size(); ++b) buckets_[b].push_back(index);
        ++index;
    }
}

// The top row is high_ and pitches fall downwards. The result is not limited to the range: a y
// inside the header gives a pitch above high_.
int RollGeometry::pitchAt(double y) const {
    return high_ - static_cast<int>(std::floor((y - roll::kHeaderHeight) / roll::kRowHeight));
}

RollRect RollGeometry::noteRect(std::size_t index, const RollDrag* drag) const {
    const Note& n = project_->notes[index];
    // One pixel is left free so that notes in a row stay apart: 480 ticks at 1/12 pixel each give
    // 39. Very short notes keep the minimum width.
    double w = std::max(roll::kMinNoteWidth, static_cast<double>(n.dur) * scale_ - 1);
    bool half = half_[index];
    RollRect r{x(static_cast<double>(n.tick)), y(n.pitch) + 1 + (half && n.hand == Hand::L ? roll::kHalfNoteHeight : 0),
               w, half ? roll::kHalfNoteHeight : roll::kNoteHeight};
    // A drag changes only the rectangle, not the project. The half height still follows the notes'
    // stored positions.
    if (drag && drag->ids.count(n.id)) {
        if (drag->kind == RollDrag::Kind::Move) {
            r.x += static_cast<double>(drag->ticks) * scale_;
            r.y -= drag->pitches * roll::kRowHeight;
        } else {
            r.w = std::max(roll::kMinNoteWidth, r.w + static_cast<double>(drag->ticks) * scale_);
        }
    }
    return r;
}

// Returns whole buckets, so the list can hold notes outside the range and callers must test them.
// Long notes sit in several buckets; sorting and removing duplicates leaves each index once, in
// project order.
std::vector<std::size_t> RollGeometry::notesBetween(double fromTick, double toTick) const {
    std::vector<std::size_t> found;
    if (buckets_.empty() || toTick < 0) return found;
    std::size_t first = static_cast<std::size_t>(std::max(0.0, fromTick) / static_cast<double>(bucketTicks_));
    std::size_t last = std::min(buckets_.size() - 1,
                                static_cast<std::size_t>(std::max(0.0, toTick) / static_cast<double>(bucketTicks_)));
    for (std::size_t b = first; b <= last && b < buckets_.size(); ++b)
        found.insert(found.end(), buckets_[b].begin(), buckets_[b].end());
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::optional<std::size_t> RollGeometry::hit(double px, double py, const RollDrag* drag) const {
    double tick = tickAt(px);
    // Dragged notes may stand anywhere; the rest where they are.
    std::vector<std::size_t> candidates = notesBetween(tick - 1, tick + 1);
    if (drag && !drag->ids.empty()) {
        std::size_t i = 0;
        for (const Note& n : project_->notes) {
            if (drag->ids.count(n.id)) candidates.push_back(i);
            ++i;
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    // Going backwards makes the later note in project order win where rectangles overlap.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        if (noteRect(*it, drag).contains(px, py)) return *it;
    return std::nullopt;
}

// The shortlist is checked against the drawn rectangles, so a half-height note counts only where
// it is drawn. The ids come in project order.
std::vector<int> RollGeometry::boxed(const RollRect& box) const {
    std::vector<int> ids;
    for (std::size_t i : notesBetween(tickAt(box.x) - 1, tickAt(box.x + box.w) + 1))
        if (noteRect(i).overlaps(box)) ids.push_back(project_->notes[i].id);
    return ids;
}

// Tests only the left limit of the grip, so the caller must already know that the point is on the
// note.
bool RollGeometry::inResizeGrip(std::size_t index, double px) const {
    RollRect r = noteRect(index);
    return px >= r.x + r.w - roll::kResizeGrip;
}

std::optional<std::pair<int, int>> firstScreenPitches(const Project& project, double scale, double visibleWidth,
                                                      double visibleRowsHeight) {
    if (project.notes.empty() || visibleRowsHeight <= 0) return std::nullopt;
    Tick first = project.notes[0].tick;
    for (const Note& n : project.notes) first = std::min(first, n.tick);
    // The tick at the right edge of the first screen, counted from the earliest note. The visible
    // width must be positive, so that at least this note lies before it and the list of pitches is
    // not empty.
    double horizon = static_cast<double>(first) + visibleWidth / scale;
    std::vector<int> pitches;
    for (const Note& n : project.notes)
        if (static_cast<double>(n.tick) < horizon) pitches.push_back(n.pitch);
    std::sort(pitches.begin(), pitches.end());
    // Two of the visible rows are kept free, so 12 rows leave 10 semitones. Pitches 60 to 69 then
    // still fit as a whole, their difference being 9.
    int n = std::max(1, static_cast<int>(std::floor(visibleRowsHeight / roll::kRowHeight)) - 2);
    if (pitches.back() - pitches.front() < n) return std::pair{pitches.front(), pitches.back()};
    // The window of n semitones holding the most notes, a later one on a tie.
    std::size_t bestCount = 0;
    int bestLow = pitches.front();
    for (int p = pitches.front(); p + n - 1 <= pitches.back(); ++p) {
        auto from = std::lower_bound(pitches.begin(), pitches.end(), p);
        auto to = std::upper_bound(pitches.begin(), pitches.end(), p + n - 1);
        std::size_t count = static_cast<std::size_t>(to - from);
        if (count >= bestCount) {
            bestCount = count;
            bestLow = p;
        }
    }
    // Returns the outermost pitches found in the best window, not the window's own edges: for 40,
    // 60, 62, 64 and n = 10 the window is 55 to 64 and the result 60 and 64.
    auto from = std::lower_bound(pitches.begin(), pitches.end(), bestLow);
    auto to = std::upper_bound(pitches.begin(), pitches.end(), bestLow + n - 1);
    return std::pair{*from, *(to - 1)};
}

namespace lane {

// A value of 1 lies at the upper padding and 0 at the lower one.
double yOf(double value) { return roll::kLanePadding + (1 - value) * (roll::kLaneHeight - 2 * roll::kLanePadding); }

// The inverse of yOf, held between 0.05 and 1, so a pointer outside the lane still gives a value
// in that range.
double valueAt(double y) {
    return std::clamp(1 - (y - roll::kLanePadding) / (roll::kLaneHeight - 2 * roll::kLanePadding), 0.05, 1.0);
}

std::optional<std::size_t> pointAt(const std::vector<ExpressionPoint>& curve, double scale, double x, double y) {
    for (std::size_t i = 0; i < curve.size(); ++i)
        if (std::hypot(static_cast<double>(curve[i].tick) * scale - x, yOf(curve[i].value) - y) <=
            roll::kPointHitRadius)
            return i;
    return std::nullopt;
}

// Moves one point in time and value without letting it pass its neighbours. An index past the end
// returns the curve unchanged.
std::vector<ExpressionPoint> dragged(std::vector<ExpressionPoint> curve, std::size_t index, double scale, int ppq,
                                     double x, double y) {
    if (index >= curve.size()) return curve;
    const Tick step = ppq / 4;
    ExpressionPoint& p = curve[index];
    p.value = valueAt(y);
    // The first point stays at tick 0, so the curve always has a value from the start; only its
    // height follows the pointer.
    if (index == 0) {
        p.tick = 0;
        return curve;
    }
    // Snaps to quarters of a beat: with 480 ticks per beat and 1/12 pixel per tick, x = 103 is
    // tick 1236, which becomes 1200.
    Tick tick = static_cast<Tick>(std::llround(x / scale / static_cast<double>(step))) * step;
    Tick earliest = curve[index - 1].tick + step;
    Tick latest = index + 1 < curve.size() ? curve[index + 1].tick - step : std::numeric_limits<Tick>::max();
    // With neighbours less than two steps apart, latest falls below earliest. The inner maximum
    // keeps the bounds in the order std::clamp requires, and the point then takes earliest.
    p.tick = std::clamp(tick, earliest, std::max(earliest, latest));
    return curve;
}

// The new point goes after any others on the same tick, and its index is returned so that the
// caller can find it in the new curve.
std::pair<std::vector<ExpressionPoint>, std::size_t> added(std::vector<ExpressionPoint> curve, double scale, int ppq,
                                                           double x, double y) {
    const Tick step = ppq / 4;
    Tick tick = std::max<Tick>(0, static_cast<Tick>(std::llround(x / scale / static_cast<double>(step))) * step);
    ExpressionPoint point{tick, valueAt(y), CurveShape::Linear};
    auto at =
        std::upper_bound(curve.begin(), curve.end(), tick, [](Tick t, const ExpressionPoint& p) { return t < p.tick; });
    // The index is taken before the insertion, which makes the iterator invalid.
    std::size_t index = static_cast<std::size_t>(at - curve.begin());
    curve.insert(at, point);
    return {std::move(curve), index};
}

std::vector<ExpressionEdit> asEdits(const std::vector<ExpressionPoint>& curve) {
    std::vector<ExpressionEdit> edits;
    for (const ExpressionPoint& p : curve) edits.push_back({static_cast<double>(p.tick), p.value, p.shape});
    return edits;
}

}  // namespace lane

}  // namespace plivora
