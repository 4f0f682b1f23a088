/*
 * Measures how far the music sticks out of the two staves and turns that into the heights,
 * positions and widths a view is laid out with. verticalExtents reduces each hand's reach, counted
 * in staff steps, to distances in spaces. The pixel functions scale and centre a system from the
 * extents stored in the notation and do not measure again, so those have to be up to date before
 * they are called. stepY goes from a step to a y, and staffHit goes back.
 */
#include "notation/score_metrics.h"

#include <algorithm>
#include <cmath>

#include "notation/key_spelling.h"

namespace plivora {

namespace {

constexpr int kStemSteps = 7;
constexpr double kLabelRoom = 2.4;
constexpr double kDynamicsBand = 2.6;
// How far the dynamics baseline stays above the highest left-hand note: the
// tails of f and p reach about 0.6 spaces below it, and need air beyond that.
constexpr double kDynamicsAboveLeft = 1.0;
constexpr double kBellowsRoom = 3.4;
constexpr double kRegisterRoom = 4.6;
// One stacked finger or ring, in staff steps, and the air before the first.
constexpr double kStackedSteps = 2.5;
constexpr int kStackedAir = 2;

bool inRange(Tick tick, TickRange range) { return range.from <= tick && tick < range.to; }

// The highest and lowest steps each hand reaches.
struct Reach {
    // Index 0 is the right hand, 1 the left. Starting from the staff's own outer lines means a
    // silent hand, or one that stays inside its staff, adds no room.
    int high[2] = {kTrebleTopLine, kBassTopLine};
    int low[2] = {kTrebleBottomLine, kBassBottomLine};
    void widen(std::size_t h, int top, int bottom) {
        high[h] = std::max(high[h], top);
        low[h] = std::min(low[h], bottom);
    }
};

// A binary search, so the list must be in tick order. An item that starts before the range is
// passed over even if it sounds into it.
template <class List>
auto firstAtOrAfter(const List& list, Tick tick) {
    return std::lower_bound(list.begin(), list.end(), tick, [](const auto& item, Tick t) { return item.tick < t; });
}

Reach reachOf(const Notation& n, TickRange range, StackedMarks marks) {
    Reach reach;
    for (std::size_t h = 0; h < 2; ++h) {
        for (const std::vector<NoteSegment>* voice : n.voicesOf(kHands[h])) {
            const auto& segments = *voice;
            for (auto it = firstAtOrAfter(segments, range.from); it != segments.end() && it->tick < range.to; ++it) {
                if (it->rest || it->heads.empty()) continue;
                // The heads are sorted by step, so the last is the highest and the first the
                // lowest. A head centred on its step also covers one step to either side.
                int top = it->heads.back().step + 1, bottom = it->heads.front().step - 1;
                // Every value below a whole note has a stem on its own side.
                if (it->value < 4 && it->stemUp) top += kStemSteps;
                if (it->value < 4 && !it->stemUp) bottom -= kStemSteps;
                int stacked = 0;
                if (marks.fingers || marks.rows)
                    for (const NoteHead& head : it->heads) {
                        const NotationEvent& event = n.events[head.event];
                        stacked += (marks.fingers && event.finger ? 1 : 0) + (marks.rows && event.row ? 1 : 0);
                    }
                if (stacked > 0) {
                    // Finger and ring marks pile up on one side of the chord: three take ceil(7.5)
                    // = 8 steps, or 4 spaces. The pile starts clear of the heads, the stem and the
                    // staff, so even a chord in the middle of the staff pushes the extent
                    // outwards.
                    const int steps = static_cast<int>(std::ceil(stacked * kStackedSteps));
                    const int topLine = h == 0 ? kTrebleTopLine : kBassTopLine;
                    const int bottomLine = h == 0 ? kTrebleBottomLine : kBassBottomLine;
                    if (fingersAbove(*it))
                        top = std::max({top, it->heads.back().step + kStackedAir, topLine + 1}) + steps;
                    else
                        bottom = std::min({bottom, it->heads.front().step - kStackedAir, bottomLine - 1}) - steps;
                }
                reach.widen(h, top, bottom);
            }
        }
        const auto& graces = n.graces[h];
        for (auto it = firstAtOrAfter(graces, range.from); it != graces.end() && it->tick < range.to; ++it)
            if (!it->heads.empty()) reach.widen(h, it->heads.back().step + 6, it->heads.front().step - 1);
    }
    // Hints are all checked one by one, so their order does not matter.
    for (const Hint& hint : n.hints)
        if (inRange(hint.tick, range)) reach.widen(handIndex(hint.hand), hint.step + 2, hint.step - 2);
    return reach;
}

}  // namespace

VerticalExtents verticalExtents(const Notation& n, TickRange range, const ExtentMinimums& minimums,
                                StackedMarks marks) {
    const Reach reach = reachOf(n, range, marks);
    bool labelRight = false, labelLeft = false, dynamic = false, bellows = false, registerRight = false,
         registerLeft = false;
    for (const Label& l : n.labels)
        if (inRange(l.tick, range)) (l.hand == Hand::R ? labelRight : labelLeft) = true;
    // A mark with an end also counts in the range it ends in, so both systems of a split one keep
    // room for it.
    for (const DynamicMark& d : n.dynamics)
        if (inRange(d.tick, range) || (d.end && inRange(*d.end, range))) dynamic = true;
    for (const BellowsMark& b : n.bellows) bellows = bellows || inRange(b.tick, range);
    for (const RegisterMark& r : n.registers)
        if (inRange(r.tick, range)) (r.hand == Hand::R ? registerRight : registerLeft) = true;

    // Two steps make a space: a right-hand reach 6 steps under the bottom line needs 3 spaces of
    // the gap.
    const double reachBelowRight = std::max(0.0, (kTrebleBottomLine - reach.low[0]) / 2.0);
    const double reachAboveLeft = std::max(0.0, (reach.high[1] - kBassTopLine) / 2.0) + (labelLeft ? kLabelRoom : 0.0);
    const double dynamicsBand = dynamic ? kDynamicsBand : 0.0;

    VerticalExtents e;
    // Bellows and register marks are measured from the staff and compete with the notes for the
    // same room, so the largest need wins. A chord label sits beyond the notes, so its room is
    // added to theirs.
    e.above = std::max({minimums.above, (reach.high[0] - kTrebleTopLine) / 2.0 + 1 + (labelRight ? kLabelRoom : 0.0),
                        bellows ? kBellowsRoom : 0.0, registerRight ? kRegisterRoom : 0.0});
    e.below =
        std::max({minimums.below, (kBassBottomLine - reach.low[1]) / 2.0 + 1, registerLeft ? kRegisterRoom : 0.0});
    e.gap = std::max(minimums.gap, reachBelowRight + dynamicsBand + reachAboveLeft + 1.2);
    // At least 2 spaces below the right hand's lowest reach, or a little under the middle of the
    // gap if that is lower, but the limit above the left hand has the last word. With reaches of 3
    // and 1 and a dynamic, the gap is 7.8 (unless the minimum is larger) and the baseline max(5,
    // 4.5) = 5, within the limit of 5.8.
    e.dynamics = std::min(std::max(reachBelowRight + 2, e.gap / 2 + 0.6), e.gap - reachAboveLeft - kDynamicsAboveLeft);
    return e;
}

double totalHeight(const VerticalExtents& e) { return e.above + 8 + e.gap + e.below; }

double staffSpaceFor(double height, double maxSpace, const Notation* notation) {
    const VerticalExtents extents = notation ? notation->extents : VerticalExtents{};
    return std::min(maxSpace, height / totalHeight(extents));
}

SystemPlacement systemTop(const ScoreRect& rect, double space, const Notation* notation) {
    const VerticalExtents e = notation ? notation->extents : VerticalExtents{};
    // Height left over, as when the staff space is capped, is split evenly above and below. The
    // result is the top staff line, not the top of the system, hence the added room above.
    return {rect.y + (rect.height - space * totalHeight(e)) / 2 + space * e.above, e.gap, e.dynamics};
}

int bottomLineStep(Hand hand) { return hand == Hand::R ? kTrebleBottomLine : kBassBottomLine; }

double bottomLineY(const SystemPlacement& system, double space, Hand hand) {
    return system.top + (hand == Hand::R ? 4 : 8 + system.gap) * space;
}

double stepY(const SystemPlacement& system, double space, Hand hand, int step) {
    // Steps count upwards while y grows downwards.
    return bottomLineY(system, space, hand) - (step - bottomLineStep(hand)) * space / 2;
}

double headerWidth(const Notation& notation, double space) {
    int widest = 0;
    for (const KeySignature& k : notation.keys) widest = std::max(widest, std::abs(k.fifths));
    return space * (3.4 + 1.05 * widest + 2.6);
}

double gutterWidth(const Notation& notation, double height) {
    const double space = staffSpaceFor(height, kMaxStaffSpace, &notation);
    return headerWidth(notation, space) + kLeadInSpaces * space;
}

StaffHit staffHit(const ScoreRect& rect, double y, const Notation& notation) {
    // The same cap and extents as in gutterWidth; a staff drawn at another staff space would give
    // wrong steps here.
    const double space = staffSpaceFor(rect.height, kMaxStaffSpace, &notation);
    const SystemPlacement system = systemTop(rect, space, &notation);
    // Halfway between the right staff's bottom line and the left staff's top line.
    const double middle = system.top + (4 + system.gap / 2) * space;
    const Hand hand = y < middle ? Hand::R : Hand::L;
    // The floor rounds to the nearest step below the bottom line too, where the count is negative:
    // -1.3 gives -1, while a plain cast after adding 0.5 would give 0.
    const double halfSpaces = (bottomLineY(system, space, hand) - y) / (space / 2);
    return {hand, bottomLineStep(hand) + static_cast<int>(std::floor(halfSpaces + 0.5))};
}

std::optional<SignatureChange> signatureChangeAt(const Notation& n, std::size_t barIndex) {
    if (barIndex == 0 || barIndex >= n.bars.size()) return std::nullopt;
    const Bar& before = n.bars[barIndex - 1];
    const Bar& bar = n.bars[barIndex];
    SignatureChange c;
    // Keys are compared at the starts of the two bars, so a change inside a bar shows at the next
    // barline.
    c.from = fifthsAt(n.keys, n.fifths, before.tick);
    c.to = fifthsAt(n.keys, n.fifths, bar.tick);
    // An upbeat is written in the metre that follows it, so nothing changes after it.
    c.time = (before.num != bar.num || before.den != bar.den) && !(n.upbeat && barIndex == 1);
    // Sharps are positive and flats negative; signs are shared only between keys on the same side.
    // From 3 sharps to 1, one is kept, 2 are cancelled and signs is 2 + 1 = 3, giving a width of
    // 4.15. From 2 sharps to 1 flat nothing is kept, and signs is again 3.
    const bool sameSide = (c.from > 0) == (c.to > 0) && (c.from < 0) == (c.to < 0);
    c.kept = sameSide ? std::min(std::abs(c.from), std::abs(c.to)) : 0;
    c.naturals = c.from == c.to ? 0 : std::abs(c.from) - c.kept;
    c.signs = c.from == c.to ? 0 : c.naturals + std::abs(c.to);
    if (c.signs == 0 && !c.time) return std::nullopt;
    c.width = c.signs * 1.05 + (c.time ? 2 : 0) + 1;
    return c;
}

}  // namespace plivora
