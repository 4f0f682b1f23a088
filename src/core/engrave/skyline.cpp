/*
 * Measures how far the notation of one printed system reaches out of its two staves, strip by
 * strip along the page, and turns those outlines into vertical distances. systemSkyline starts
 * from flat lines at zero, and a local builder walks voices, graces, slurs and marks, converting
 * staff steps to spaces and raising the strips each one covers. Since strips keep the larger
 * reach, the marks may be added in any order; the list of slurs, however, has to be filled before
 * the voices, because tuplet numbers look it up. extentsOf then reads one finished outline, and
 * systemDistance fits two neighbouring ones together.
 */
#include "engrave/skyline.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engrave/glyphs.h"
#include "engrave/page_layout.h"
#include "notation/key_spelling.h"

namespace plivora {

namespace {

// The strips [first, last] that pixels x0..x1 touch, none when the line has no strips.
std::pair<std::size_t, std::size_t> stripsOf(const Skyline& sky, double x0, double x1) {
    // The pair {1, 0} is an empty range, since its first lies after its last; callers loop while
    // first <= last. Writing the test as !(x1 >= x0) also turns away NaN positions.
    if (sky.size() == 0 || !(x1 >= x0)) return {1, 0};
    const auto last = static_cast<double>(sky.size() - 1);
    // Clamping comes before the cast, because converting a negative double to an unsigned type is
    // undefined. With left 100 and strips 10 wide, pixels 95 to 125 give -1 and 2, so strips 0 to
    // 2. A span wholly outside the line lands on its nearest end strip.
    const double first = std::clamp(std::floor((x0 - sky.left) / sky.strip), 0.0, last);
    const double end = std::clamp(std::floor((x1 - sky.left) / sky.strip), 0.0, last);
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(end)};
}

// Strips keep their maximum, so a smaller or negative reach changes nothing and a mark inside the
// staff costs no room.
void raise(std::vector<double>& line, std::pair<std::size_t, std::size_t> strips, double reach) {
    for (std::size_t i = strips.first; i <= strips.second && strips.first <= strips.second; ++i)
        line[i] = std::max(line[i], reach);
}

}  // namespace

void Skyline::reachAbove(Hand hand, double x0, double x1, double reach) {
    raise(above[handIndex(hand)], stripsOf(*this, x0, x1), reach);
}

void Skyline::reachBelow(Hand hand, double x0, double x1, double reach) {
    raise(below[handIndex(hand)], stripsOf(*this, x0, x1), reach);
}

// Dynamics record where they stand, not how far they reach: extentsOf adds the band for them
// between the staves.
void Skyline::markDynamics(double x0, double x1) {
    const auto [first, last] = stripsOf(*this, x0, x1);
    for (std::size_t i = first; i <= last && first <= last; ++i) dynamics[i] = true;
}

namespace {

int topLineOf(Hand hand) { return hand == Hand::R ? kTrebleTopLine : kBassTopLine; }
int bottomLineOf(Hand hand) { return hand == Hand::R ? kTrebleBottomLine : kBassBottomLine; }
// The lines of a staff are two steps apart, so the third of five lies four steps above the lowest.
int middleOf(Hand hand) { return bottomLineOf(hand) + 4; }

// Spaces above the top line and below the bottom line of a staff step.
double overTop(Hand hand, double step) { return (step - topLineOf(hand)) / 2; }
// Two steps make one space: a head three steps below the bottom line gives 1.5. A step inside the
// staff gives a negative value.
double underBottom(Hand hand, double step) { return (bottomLineOf(hand) - step) / 2; }

// A binary search, so the list must be sorted by tick; otherwise notes of the system could be
// skipped.
template <class List>
auto firstAtOrAfter(const List& list, Tick tick) {
    return std::lower_bound(list.begin(), list.end(), tick, [](const auto& item, Tick t) { return item.tick < t; });
}

// The outline's builder: the system's ticks and x axis, and the style.
struct Outline {
    // The builder holds references to its inputs and to the skyline it fills, so it must not
    // outlive them.
    const Notation& n;
    const PlacedSystem& placed;
    const EngravingStyle& st;
    // Pixels per staff space: horizontal sizes are multiplied by it, while vertical reaches stay
    // in spaces.
    double sp;
    StackedMarks marks;
    // Being a reference, it can be written from the const methods below.
    Skyline& sky;
    std::vector<const NotationSlur*> systemSlurs;  // the slurs drawn in the system

    double x(Tick tick) const { return placed.x(static_cast<double>(tick)); }
    // Half-open, so a mark on the boundary between two systems belongs to the later one alone.
    bool inSystem(Tick tick) const { return placed.system.from <= tick && tick < placed.system.to; }

    // Both directions at once, in staff steps of the hand's staff.
    void steps(Hand hand, double x0, double x1, double high, double low) const {
        sky.reachAbove(hand, x0, x1, overTop(hand, high));
        sky.reachBelow(hand, x0, x1, underBottom(hand, low));
    }

    // The stem's end in steps: a stem's length from its outer head, at least to the middle line.
    double stemTip(const NoteSegment& s, bool up) const {
        // Heads run from lowest to highest, and the style's length is in spaces, hence the
        // doubling. With a length of 3.5, an upward stem from a head nine steps below the middle
        // line would end two steps short of it, so the middle line is taken instead.
        const double length = 2 * st.stemLength;
        return up ? std::max<double>(s.heads.back().step + length, middleOf(s.hand))
                  : std::min<double>(s.heads.front().step - length, middleOf(s.hand));
    }

    // Needs at least one head. For a beamed note the caller passes the group's stem direction, and
    // the stem itself is left to beam(), which may lengthen it.
    void segment(const NoteSegment& s, bool up, bool beamed) const {
        const Hand hand = s.hand;
        // The lower voice of a shared bar is shifted right by one head width, so its reach moves
        // with it.
        const double centre = x(s.tick) + (s.side == VoiceSide::Lower ? glyph::kHeadWidth * sp : 0);
        const double hw = (s.value >= 4 ? glyph::kWholeHeadWidth : glyph::kHeadWidth) * sp;
        int accidentals = 0;
        for (const NoteHead& h : s.heads) accidentals += h.accidental ? 1 : 0;
        // The heads with their ledgers, seconds beside them, accidentals, dots and a flag.
        bool second = false;
        // Heads one step apart cannot share a column: one of them moves across the stem, which
        // widens the chord to the right for an upward stem and to the left for a downward one.
        for (std::size_t i = 1; i < s.heads.size(); ++i) second |= s.heads[i].step - s.heads[i - 1].step == 1;
        // The accidentals' room stops growing at three columns, however many heads carry one.
        const double left = centre - hw / 2 - st.legerLineExtension * sp - (second && !up ? hw : 0) -
                            std::min(3, accidentals) * st.accidentalColumn * sp;
        const double right = centre + hw / 2 + st.legerLineExtension * sp + (second && up ? hw : 0) +
                             (s.dots > 0 ? (st.dotGap + 0.5) * sp : 0) +
                             (!beamed && s.value < 1 && up ? sp : 0);  // a flag
        // Relies on the heads being sorted upwards by step.
        const double high = s.heads.back().step, low = s.heads.front().step;
        // Heads with their ledgers; an accidental stands a little above and below its head.
        double top = high + 1, bottom = low - 1;
        for (const NoteHead& h : s.heads)
            if (h.accidental) {
                // In steps, so an accidental takes 1.7 spaces above its head's centre and 1.3
                // below it.
                top = std::max<double>(top, h.step + 3.4);
                bottom = std::min<double>(bottom, h.step - 2.6);
            }
        // Values of 4 and more have no stem. A beamed stem is skipped because its real end is
        // known once the whole group's line has been placed.
        if (s.value < 4 && !beamed)
            (up ? top : bottom) =
                up ? std::max(top, stemTip(s, true) + 0.5) : std::min(bottom, stemTip(s, false) - 0.5);
        steps(hand, left, right, top, bottom);
        // Ties bow away from the stem, the outer heads of a chord outwards.
        const double nextX = x(s.tick + s.len);
        for (std::size_t i = 0; i < s.heads.size(); ++i) {
            if (!s.heads[i].tieToNext) continue;
            const std::size_t count = s.heads.size();
            // In a chord the lower half ties downwards and the upper half upwards; a single head,
            // or the middle one of an odd count, goes opposite to the stem. For three heads with
            // the stem up, 2i + 1 is 1, 3 and 5: down, down by the stem, up.
            const bool tieDown = count > 1 && 2 * i + 1 != count ? 2 * i + 1 < count : up;
            if (tieDown)
                sky.reachBelow(hand, centre, nextX,
                               underBottom(hand, s.heads[i].step) + st.tieLift + st.tieMaxBulge / 2 + 0.3);
            else
                sky.reachAbove(hand, centre, nextX,
                               overTop(hand, s.heads[i].step) + st.tieLift + st.tieMaxBulge / 2 + 0.3);
        }
        // Articulations beyond the heads, away from the stem.
        if (!s.articulations.empty()) {
            // The first sign sits at the offset and each further one adds a step, so three signs
            // add two steps.
            const double reach =
                st.articulationOffset + st.articulationStep * static_cast<double>(s.articulations.size() - 1) + 0.6;
            if (up)
                sky.reachBelow(hand, left, right, underBottom(hand, low) + reach);
            else
                sky.reachAbove(hand, left, right, overTop(hand, high) + reach);
        }
        stacked(s);
    }

    // Finger numbers and rows: over the right hand's notes, under the left hand's.
    void stacked(const NoteSegment& s) const {
        if (!marks.fingers && !marks.rows) return;
        // Finger and row numbers share one stack: a chord of three heads with both on each note
        // needs six places.
        int count = 0;
        for (const NoteHead& head : s.heads) {
            const NotationEvent& event = n.events[head.event];
            count += (marks.fingers && event.finger ? 1 : 0) + (marks.rows && event.row ? 1 : 0);
        }
        if (count == 0) return;
        const double centre = x(s.tick), half = glyph::kHeadWidth * sp;
        const double room = count * st.fingerStep + st.fingerClearance + 0.5;
        const double stem = s.value < 4 ? st.stemLength : 0;
        // The stack clears the stem when the stem points its way, otherwise half a space for the
        // head. The maximum with zero starts it at the staff's edge even when the notes lie well
        // inside.
        if (fingersAbove(s))
            sky.reachAbove(s.hand, centre - half, centre + half,
                           std::max(0.0, overTop(s.hand, s.heads.back().step) + (s.stemUp ? stem : 0.5)) + room);
        else
            sky.reachBelow(s.hand, centre - half, centre + half,
                           std::max(0.0, underBottom(s.hand, s.heads.front().step) + (s.stemUp ? 0.5 : stem)) + room);
    }

    // A beam group: its line from the first stem to the last, sloped after
    // its outer notes and moved out to the stem that needs it most.
    void beam(const std::vector<const NoteSegment*>& group, bool up) const {
        // Rests and stemless notes give no tip, but a rest may still stand inside the group.
        std::vector<std::pair<double, double>> tips;  // stem x, tip step
        for (const NoteSegment* s : group)
            if (!s->rest && !s->heads.empty() && s->value < 4) tips.push_back({x(s->tick), stemTip(*s, up)});
        // A line needs two points, and the code below reads the front and the back of the list.
        if (tips.size() < 2) return;
        const Hand hand = group.front()->hand;
        // The heads nearest the beam decide its slope, not the stem tips, which may have been
        // stretched to the middle line.
        auto outer = [&](const NoteSegment* s) { return up ? s->heads.back().step : s->heads.front().step; };
        const NoteSegment* first = nullptr;
        const NoteSegment* last = nullptr;
        for (const NoteSegment* s : group) {
            if (s->rest || s->heads.empty()) continue;
            if (!first) first = s;
            last = s;
        }
        const double span = (tips.back().first - tips.front().first) / sp;  // spaces
        double slope = 0;                                                   // steps per space
        // Notes at the same x would divide by zero, so the line then stays level.
        if (span > 0) {
            // Spaces doubled into steps. With a largest rise of 1, a largest slope of 0.25 and a
            // span of 8 spaces, the limit is 2 steps; outer notes five steps apart are cut to 2,
            // giving 0.25 steps per space.
            const double limit = 2 * std::min(st.beamMaxRise, st.beamMaxSlope * span);
            slope = std::clamp<double>(outer(last) - outer(first), -limit, limit) / span;
        }
        // Starts beyond any real tip so that the first one replaces it. The first tip lies on the
        // line and gives 0, so the line moves outwards or not at all. Upward tips at 10, 14 and 10
        // on a level line give a shift of 4 and a beam at 14.
        double shift = up ? -1e9 : 1e9;
        for (const auto& [tx, tip] : tips) {
            const double along = tips.front().second + slope * (tx - tips.front().first) / sp;
            shift = up ? std::max(shift, tip - along) : std::min(shift, tip - along);
        }
        const double y0 = tips.front().second + shift, y1 = y0 + slope * span;
        const double x0 = tips.front().first - sp, x1 = tips.back().first + 2 * sp;
        const double pad = up ? 0.5 : -0.5;
        // The line rises or falls evenly: its outer end stands for the whole
        // group, in two halves so a long slope is not widened to its highest.
        const double mid = (x0 + x1) / 2, yMid = (y0 + y1) / 2;
        // For an upward line from 10 to 14 the halves count as 12 and 14, before padding, instead
        // of 14 throughout.
        for (auto [a, b, ya, yb] : {std::tuple{x0, mid, y0, yMid}, std::tuple{mid, x1, yMid, y1}}) {
            if (up)
                sky.reachAbove(hand, a, b, overTop(hand, std::max(ya, yb) + pad));
            else
                sky.reachBelow(hand, a, b, underBottom(hand, std::min(ya, yb) + pad));
        }
    }

    // A tuplet's number on its stem side, beyond its stems and beams.
    void tuplet(const std::vector<const NoteSegment*>& group) const {
        const NoteSegment* firstNote = nullptr;
        for (const NoteSegment* s : group)
            if (!s->rest && !s->heads.empty()) firstNote = firstNote ? firstNote : s;
        // The first sounding note decides the side; a group of rests alone has its number above.
        const bool up = firstNote ? firstNote->stemUp : true;
        const Hand hand = group.front()->hand;
        // Starting from the staff's outer line keeps the number out of the staff when all notes
        // lie inside it.
        double edge = up ? topLineOf(hand) : bottomLineOf(hand);
        for (const NoteSegment* s : group) {
            if (s->rest || s->heads.empty()) continue;
            // A stem counts when it points to the number's side, otherwise the head does; both get
            // two steps, one space, of clearance.
            double reach = s->value < 4 && s->stemUp == up
                               ? stemTip(*s, up) + (up ? 2 : -2)
                               : (up ? s->heads.back().step + 2 : s->heads.front().step - 2);
            edge = up ? std::max(edge, reach) : std::min(edge, reach);
        }
        const double room = st.tupletClearance + st.tupletNumberHeight + 0.3;
        const double x0 = x(group.front()->tick) - sp, x1 = x(group.back()->tick) + sp;
        double reach = (up ? overTop(hand, edge) : underBottom(hand, edge)) + room;
        // The number stands beyond a slur on its side that passes over it.
        for (const NotationSlur* slur : systemSlurs) {
            if (slur->hand != hand || slur->above != up) continue;
            const SlurReach r = slurReach(*slur);
            // The two pixel spans overlap, touching ends included. The number then clears the
            // slur's full height, even if it stands near a low end.
            if (r.x0 <= x1 && x0 <= r.x1) reach = std::max(reach, r.reach + room);
        }
        if (up)
            sky.reachAbove(hand, x0, x1, reach);
        else
            sky.reachBelow(hand, x0, x1, reach);
    }

    // Walks one voice, sorted by tick, a beam group at a time: the notes first, then the tuplets
    // that end among them, then the beam.
    void voice(const std::vector<NoteSegment>& segs) const {
        std::vector<const NoteSegment*> group, tuplets;
        auto it = firstAtOrAfter(segs, placed.system.from);
        while (it != segs.end() && it->tick < placed.system.to) {
            group.assign(1, &*it);
            auto next = std::next(it);
            // A zero beam means none. The group is a run of neighbours with the same beam, cut at
            // the system's end.
            if (it->beam)
                while (next != segs.end() && next->beam == it->beam && next->tick < placed.system.to)
                    group.push_back(&*next++);
            const bool up = group.front()->stemUp;
            // With fewer than two sounding notes there is no beam, so a lone note beside rests
            // keeps its own stem and flag.
            const bool beamed = group.size() > 1 && std::count_if(group.begin(), group.end(), [](const NoteSegment* s) {
                                                        return !s->rest && !s->heads.empty();
                                                    }) >= 2;
            for (const NoteSegment* s : group) {
                if (s->rest) {
                    // Rests of a shared bar stand above or below the middle.
                    const double offset = s->side == VoiceSide::Upper ? 4 : s->side == VoiceSide::Lower ? -4 : 0;
                    // Three steps either way of the rest's centre. An upper voice's rest thus ends
                    // seven steps over the middle line, 1.5 spaces above the staff.
                    steps(s->hand, x(s->tick) - sp, x(s->tick) + sp, middleOf(s->hand) + offset + 3,
                          middleOf(s->hand) + offset - 3);
                } else if (!s->heads.empty()) {
                    segment(*s, beamed ? up : s->stemUp, beamed);
                }
                // The list lives outside the loop because a tuplet may cover several beam groups.
                // One begun in an earlier system is gathered from its first note here, and one
                // that does not stop in this system reserves no number.
                if (!s->tuplet) continue;
                if (s->tuplet->start) tuplets.clear();
                tuplets.push_back(s);
                if (s->tuplet->stop) tuplet(tuplets);
            }
            if (beamed) beam(group, up);
            it = next;
        }
    }

    void graces(Hand hand) const {
        const double scale = st.graceScale;
        const double hw = glyph::kHeadWidth * scale * sp;
        for (const GraceGroup& g : n.gracesOf(hand)) {
            if (!inSystem(g.tick) || g.heads.empty()) continue;
            const double right = x(g.tick) - st.graceBefore * sp;
            // Each place further from the main note moves the group left by one small head and a
            // gap; two more spaces are kept beyond its head.
            const double left = right - hw - g.fromMain * (hw + st.graceGap * sp) - 2 * sp;
            // Room for an upward stem is kept whatever the main note's stem does.
            steps(hand, left, right, g.heads.back().step + 2 * st.graceStemLength + 1.5, g.heads.front().step - 1.5);
        }
    }

    void hints() const {
        for (const Hint& h : n.hints) {
            if (!inSystem(h.tick)) continue;
            const double tx = x(h.tick);
            // Keeps the six spaces before the tick free, with three quarters of a space above and
            // below the hint's step.
            steps(h.hand, tx - 6 * sp, tx, h.step + 1.5, h.step - 1.5);
        }
    }

    // How far a slur of the system reaches out of its staff, over which pixels.
    struct SlurReach {
        double x0 = 0, x1 = 0, reach = 0;
    };
    // A slur can be continued from an earlier system, broken off into a later one, or both. An end
    // outside the system takes the step of the other end: one from step 30 to 34 that breaks off
    // here is measured at 30 on both sides.
    SlurReach slurReach(const NotationSlur& slur) const {
        const bool broken = slur.to >= placed.system.to, continued = slur.from < placed.system.from;
        const double x0 = continued ? placed.xs.front() - 3 * sp : x(slur.from);
        const double x1 = broken ? placed.xs.back() : x(slur.to);
        const double from = continued ? slur.toStep : slur.fromStep;
        const double to = broken ? slur.fromStep : slur.toStep;
        // Longer slurs arch higher, up to the cap. The length is in pixels, so the height in
        // spaces depends on the space's size too.
        const double height = std::min(st.slurMaxHeight, st.slurBaseHeight + st.slurHeightPerPixel * std::abs(x1 - x0));
        // A quadratic curve rises half its control's height over its ends.
        const double reach = st.slurClearance + height / 2 + st.slurMidpointThickness + 0.2;
        // The outermost end sets one reach for the whole width, so the ends get as much room as
        // the middle.
        return {x0, x1,
                slur.above ? overTop(slur.hand, std::max(from, to)) + reach
                           : underBottom(slur.hand, std::min(from, to)) + reach};
    }

    void slurs() const {
        for (const NotationSlur* slur : systemSlurs) {
            const SlurReach r = slurReach(*slur);
            if (slur->above)
                sky.reachAbove(slur->hand, r.x0, r.x1, r.reach);
            else
                sky.reachBelow(slur->hand, r.x0, r.x1, r.reach);
        }
    }

    // Chord letters over their staff, above the note they belong to.
    void labels() const {
        for (const Label& label : n.labels) {
            if (!inSystem(label.tick)) continue;
            double base = st.labelAboveLine;
            const auto& segs = n.segmentsOf(label.hand);
            // Finds the first note after the label; the one before it is the candidate, and it
            // counts if it still sounds at the label's tick.
            auto it = std::upper_bound(segs.begin(), segs.end(), label.tick,
                                       [](Tick t, const NoteSegment& s) { return t < s.tick; });
            if (it != segs.begin()) {
                const NoteSegment& seg = *std::prev(it);
                if (!seg.rest && !seg.heads.empty() && label.tick < seg.tick + seg.len) {
                    const double high = overTop(label.hand, seg.heads.back().step);
                    base = std::max(
                        base, (seg.stemUp && seg.value < 4 ? high + st.stemLength : high + 0.6) + st.labelAboveStem);
                }
            }
            // A bellows mark at the same tick stands over the right hand's staff as well, so the
            // letters move above it.
            if (label.hand == Hand::R && std::any_of(n.bellows.begin(), n.bellows.end(),
                                                     [&](const BellowsMark& b) { return b.tick == label.tick; }))
                base = std::max(base, st.labelAboveBellows - 4);
            double letters = 0;
            // Skips UTF-8 continuation bytes, so letters are counted, not bytes: "C♯7" has five
            // bytes but counts as 3.
            for (unsigned char c : label.text) letters += (c & 0xC0) != 0x80;
            const double centre = x(label.tick) + st.labelRight * sp;
            // An estimate of 0.6 of the size per letter plus a margin: three letters at size 2
            // take 1.8 + 0.3 = 2.1 spaces to each side of the centre.
            const double half = (0.5 * letters * 0.6 * st.labelSize + 0.3) * sp;
            sky.reachAbove(label.hand, centre - half, centre + half, base + 0.8 * st.labelSize);
        }
    }

    void accordionMarks() const {
        for (const BellowsMark& b : n.bellows)
            if (inSystem(b.tick)) sky.reachAbove(Hand::R, x(b.tick) - sp, x(b.tick) + sp, st.bellowsAbove - 4 + 0.8);
        for (const RegisterMark& r : n.registers) {
            if (!inSystem(r.tick)) continue;
            const double c = x(r.tick) + st.registerRight * sp, half = (st.registerRadius + 0.2) * sp;
            // Registers stand on the outer sides, over the right hand's staff and under the left
            // hand's, and so add nothing to the gap between them.
            if (r.hand == Hand::R)
                sky.reachAbove(Hand::R, c - half, c + half, st.registerAbove - 4 + st.registerRadius + 0.2);
            else
                sky.reachBelow(Hand::L, c - half, c + half, st.registerBelow + st.registerRadius + 0.2);
        }
    }

    void dynamics() const {
        for (const DynamicMark& d : n.dynamics) {
            // A mark without an end counts as a single point.
            const Tick last = d.end ? *d.end : d.tick;
            if (last < placed.system.from || d.tick >= placed.system.to) continue;
            // A mark with a length that ends on the system's first tick belongs to the system
            // before. A point on that same tick passes this test and stays here.
            if (d.end && d.tick < placed.system.from && *d.end <= placed.system.from) continue;
            const double x0 = d.tick < placed.system.from ? placed.xs.front() - 3 * sp : x(d.tick);
            // A mark with a length flags its run, cut at the system's last x. Letters take 1.3
            // spaces each, so "mf" flags 2.6 spaces to the right of its tick.
            if (d.end)
                sky.markDynamics(x0, last >= placed.system.to ? placed.xs.back() : x(last));
            else
                sky.markDynamics(x0 - st.dynamicLeft * sp, x0 + (1.3 * static_cast<double>(d.mark.size())) * sp);
        }
    }
};

}  // namespace

// left and right are pixels and space is the pixels per staff space; the reaches in the result are
// in spaces.
Skyline systemSkyline(const Notation& n, const PlacedSystem& placed, double left, double right, double space,
                      StackedMarks marks, const EngravingStyle& style) {
    Skyline sky;
    sky.left = left;
    // A space of zero or less still gets a positive strip width, since the next line divides by
    // it.
    sky.strip = space > 0 ? kSkylineStripSpaces * space : 1;
    const double strips = std::ceil((right - left) / sky.strip);
    // A width that is negative, NaN or absurdly large falls back to one strip, so the lines are
    // not empty and extentsOf can take their maxima.
    const auto count = static_cast<std::size_t>(strips >= 1 && strips < 1e5 ? strips : 1);
    for (auto* lines : {&sky.above, &sky.below})
        for (auto& line : *lines) line.assign(count, 0.0);
    sky.dynamics.assign(count, false);
    // The flat outline is a valid result. Going on would divide by the space and read the front
    // and back of the positions.
    if (!(space > 0) || placed.xs.empty()) return sky;
    Outline outline{n, placed, style, space, marks, sky, {}};
    // A slur that ends exactly on the first tick is kept, because its tail is still drawn here.
    for (const NotationSlur& slur : n.slurs)
        if (slur.to >= placed.system.from && slur.from < placed.system.to) outline.systemSlurs.push_back(&slur);
    // The clefs reach out of their staves; the system's number stands over the first clef.
    const double headerRight = placed.xs.front();
    outline.steps(Hand::R, left, headerRight, kTrebleTopLine + 3, kTrebleBottomLine - 3);
    // The system at tick 0 has no number, so no room is kept for it.
    if (placed.system.from > 0)
        sky.reachAbove(Hand::R, left, left + 4 * space, style.systemNumberAbove + 0.8 * style.systemNumberSize);
    for (Hand hand : kHands) {
        for (const std::vector<NoteSegment>* voice : n.voicesOf(hand)) outline.voice(*voice);
        outline.graces(hand);
    }
    outline.hints();
    outline.slurs();
    outline.labels();
    outline.accordionMarks();
    outline.dynamics();
    return sky;
}

// Index 0 is the right hand's staff and index 1 the left hand's. The skyline needs at least one
// strip, as the maxima are dereferenced.
VerticalExtents extentsOf(const Skyline& sky, const EngravingStyle& st) {
    const auto& rightAbove = sky.above[0];
    const auto& rightBelow = sky.below[0];
    const auto& leftAbove = sky.above[1];
    const auto& leftBelow = sky.below[1];
    double notes = 0, rightDynamics = 0, leftDynamics = 0;
    bool dynamics = false;
    for (std::size_t i = 0; i < sky.size(); ++i) {
        // Added strip by strip, so notes that do not face each other can share the gap: 3 spaces
        // down in one strip and 3 up in another need 3, not 6.
        notes = std::max(notes, rightBelow[i] + leftAbove[i]);
        if (!sky.dynamics[i]) continue;
        dynamics = true;
        // The dynamics share one baseline along the system, so their band must clear the largest
        // reach of each hand over all flagged strips, even where the two do not face each other.
        rightDynamics = std::max(rightDynamics, rightBelow[i]);
        leftDynamics = std::max(leftDynamics, leftAbove[i]);
    }
    VerticalExtents e;
    e.above = std::max(st.minAboveStaff, *std::max_element(rightAbove.begin(), rightAbove.end()) + 0.5);
    e.below = std::max(st.minBelowStaff, *std::max_element(leftBelow.begin(), leftBelow.end()) + 0.5);
    e.gap = std::max(st.minStaffDistance, notes + st.staffSkylineAir);
    // With reaches of 2 and 1.5 the gap holds 2, the band, 1.5 and the air. The baseline below is
    // measured down from the right hand's staff; where its two limits conflict, the outer minimum
    // lets the left hand's clearance win.
    if (dynamics) e.gap = std::max(e.gap, rightDynamics + st.dynamicsBand + leftDynamics + st.staffSkylineAir);
    // The dynamics' baseline: clear of the right hand's notes above it, and of
    // the left hand's below, near the middle where there is room.
    e.dynamics = std::min(std::max(rightDynamics + st.dynamicsBelowRight, e.gap / 2 + 0.6),
                          e.gap - leftDynamics - st.dynamicsAboveLeft);
    return e;
}

// Strips are paired by index, so both skylines must share their left edge and strip width. The
// upper system's left hand faces the lower one's right hand: 2 spaces down over 5 up ask for 7
// plus the air.
double systemDistance(const Skyline& upper, const Skyline& lower, const EngravingStyle& st) {
    double reach = 0;
    const std::size_t count = std::min(upper.size(), lower.size());
    for (std::size_t i = 0; i < count; ++i) reach = std::max(reach, upper.below[1][i] + lower.above[0][i]);
    return std::max(st.minSystemDistance, reach + st.systemSkylineAir);
}

}  // namespace plivora
