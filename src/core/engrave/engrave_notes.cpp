/*
 * Draws notes, rests and the marks tied to them for each hand, in a scrolling view or a printed
 * system. drawNotes goes hand by hand: visible grace groups first, then each voice, which
 * drawVoice cuts into beam groups for drawGroup. place() works out a segment's geometry without
 * drawing, and the head, stem, beam, finger and tuplet code reads its result, so these parts agree
 * on where things stand. Fill, stroke and fade are state shared through the Engraver, so a step
 * sets what it needs before it draws. Voices must be sorted by tick, since segments are found by
 * binary search, and heads must run from lowest to highest.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engrave/engraver.h"

namespace plivora::engrave {

namespace {

// Staff lines lie two steps apart, so the third of five lines is four steps above the bottom one.
int middleStep(Hand hand) { return bottomLineStep(hand) + 4; }

// The threshold must match the whole-head case in headGlyph(), or stems, dots and hit boxes would
// be laid out for a head of another width.
double headWidthOf(const NoteSegment& seg) { return seg.value >= 4 ? glyph::kWholeHeadWidth : glyph::kHeadWidth; }

// Dots are kept apart from the value, so 2 gives a half head whether dotted or not, and 1 and
// everything shorter gives a black one.
char32_t headGlyph(double value) {
    if (value >= 4) return glyph::kWholeHead;
    if (value >= 2) return glyph::kHalfHead;
    return glyph::kBlackHead;
}

// The count serves for flags as well as beams. It never falls below 1, even for a quarter note, so
// drawGroup() tests for a value under 1 before it asks for a flag. The small tolerance keeps a
// computed 0.25 from slipping into the next class.
int beamsNeeded(double value) {
    if (value <= 0.125 + 1e-9) return 3;
    if (value <= 0.25 + 1e-9) return 2;
    return 1;
}

char32_t restGlyph(double value) {
    // The order must match glyph::kRests, from the longest rest to the shortest. A value that
    // equals none of these gets the last glyph.
    const double values[6] = {4, 2, 1, 0.5, 0.25, 0.125};
    for (int i = 0; i < 6; ++i)
        if (std::abs(value - values[i]) < 1e-9) return glyph::kRests[i];
    return glyph::kRests[5];
}

// A note segment's heads as placed: their x (displaced for seconds) and the stem.
struct Placed {
    // Borrowed from the voice's vector, which must outlive this placement.
    const NoteSegment* seg = nullptr;
    double centre = 0;  // x(tick)
    double hw = 0;      // head width in pixels
    double left = 0;    // undisplaced head left
    // One entry per head in the same order, added to `left`; 0 for a head on its normal side of
    // the stem.
    std::vector<double> shift;
    bool hasStem = false;
    // The middle of the stem's thickness, not an edge.
    double stemX = 0;
    // At the head farthest from the free end, so that the stem runs through the whole chord.
    double stemStart = 0;
    // The free end of a stem standing alone. In a beamed group the beam line decides the end
    // instead.
    double stemEnd = 0;
    Tick fadeAt = 0;  // the segment's end
};

// Whether the heads of a lower voice must stand aside from the upper voice's
// at the same tick: a second between them, or a unison the two cannot share
// (other heads or dots). A unison of like heads is one head for both.
bool clashes(const NoteSegment& lower, const NoteSegment& upper) {
    for (const NoteHead& a : lower.heads)
        for (const NoteHead& b : upper.heads) {
            if (std::abs(a.step - b.step) == 1) return true;
            // A half and a quarter on one step clash, having different heads; a quarter and an
            // eighth, both black, share the head unless their dots differ.
            if (a.step == b.step && (headGlyph(lower.value) != headGlyph(upper.value) || lower.dots != upper.dots))
                return true;
        }
    return false;
}

// Computes positions and draws nothing, so the tuplet and incoming tie code can call it again for
// a segment and get the same places. A segment without heads is allowed and gets neither shifts
// nor a stem.
Placed place(const Engraver& e, const NoteSegment& seg, bool stemUp) {
    Placed p;
    p.seg = &seg;
    // The aside for a clash with the upper voice goes into the centre, so heads, stem,
    // articulations and fingers all move together.
    p.centre = e.x(static_cast<double>(seg.tick)) + voiceShift(e, seg);
    p.hw = headWidthOf(seg) * e.sp;
    p.left = p.centre - p.hw / 2;
    p.shift.assign(seg.heads.size(), 0);
    // Seconds: walk from the stem end inwards, pushing every other head of a cluster aside.
    int count = static_cast<int>(seg.heads.size());
    // Displaced heads go right of an up stem and left of a down stem. The inset makes the two
    // columns overlap a little, so both touch the stem.
    double offset = (p.hw - e.st.secondShiftInset * e.sp) * (stemUp ? 1 : -1);
    bool prevDisplaced = false;
    for (int k = 1; k < count; ++k) {
        // Up stems are walked from the lowest head, down stems from the highest. With three heads
        // and a down stem, k = 1 compares head 1 with head 2.
        int i = stemUp ? k : count - 1 - k;
        int prev = stemUp ? i - 1 : i + 1;
        // Heads on steps 3, 4 and 5 with an up stem: 4 is pushed aside, and 5 stays because its
        // neighbour has already moved. Without the flag 4 and 5 would both move and overlap.
        if (std::abs(seg.heads[i].step - seg.heads[prev].step) == 1 && !prevDisplaced) {
            p.shift[i] = offset;
            prevDisplaced = true;
        } else {
            prevDisplaced = false;
        }
    }
    p.fadeAt = seg.tick + seg.len;
    // Whole notes carry no stem, and front() and back() below need at least one head.
    if (seg.value < 4 && !seg.heads.empty()) {
        p.hasStem = true;
        Hand hand = seg.hand;
        double lowY = e.y(hand, seg.heads.front().step), highY = e.y(hand, seg.heads.back().step);
        double mid = e.y(hand, middleStep(hand));
        if (stemUp) {
            // Measured from the undisplaced heads, so a displaced head ends up on the far side of
            // the stem.
            p.stemX = p.left + p.hw - e.st.stemInset * e.sp;
            p.stemStart = lowY - e.st.stemAttachUp * e.sp;
            // y grows downwards, so the smaller value is the higher end. Notes far below the staff
            // get a longer stem, one that reaches the middle line.
            p.stemEnd = std::min(highY - e.st.stemLength * e.sp, mid);
        } else {
            p.stemX = p.left + e.st.stemInset * e.sp;
            p.stemStart = highY + e.st.stemAttachDown * e.sp;
            // The mirror case: a stem hanging from notes far above the staff comes down at least
            // to the middle line.
            p.stemEnd = std::max(lowY + e.st.stemLength * e.sp, mid);
        }
    }
    return p;
}

void drawRest(const Engraver& e, const NoteSegment& seg) {
    double x0 = e.x(static_cast<double>(seg.tick));
    // A whole-bar rest is centred between the segment's start and end; other rests stand at their
    // own tick.
    double rx = seg.wholeBar ? (x0 + e.x(static_cast<double>(seg.tick + seg.len))) / 2 - e.st.wholeRestHalf * e.sp
                             : x0 - e.st.restLeft * e.sp;
    // The whole rest hangs from the line above the middle one, two steps up.
    int step = middleStep(seg.hand) + (std::abs(seg.value - 4) < 1e-9 ? 2 : 0);
    // A voice sharing its bar keeps its rests on its own side of the staff.
    if (seg.side == VoiceSide::Upper) step += 4;
    if (seg.side == VoiceSide::Lower) step -= 4;
    double ry = e.y(seg.hand, step);
    e.fadeAt(seg.tick + seg.len);
    e.s.setFill(e.pal.ink);
    e.glyph(rx, ry, restGlyph(seg.value));
    // Half a space up, so that the dots of a rest centred on a line fall in the space above it.
    for (int k = 0; k < seg.dots; ++k)
        e.glyph(rx + (e.st.restDotGap + e.st.dotStep * k) * e.sp, ry - 0.5 * e.sp, glyph::kDot);
}

// Accidentals stand in columns, the next one moving out while the one above is under a sixth away.
std::vector<int> accidentalColumns(const NoteSegment& seg) {
    std::vector<int> columns(seg.heads.size(), 0);
    // A column of -1 means that no accidental has been met yet, so the topmost one starts in
    // column 0.
    int prevStep = 0, prevColumn = -1;
    for (int i = static_cast<int>(seg.heads.size()) - 1; i >= 0; --i) {
        if (!seg.heads[i].accidental) continue;
        // Accidentals on steps 10, 7 and 1 get columns 0, 1 and 0: 7 is three steps below 10,
        // while 1 is six below 7 and may return to the innermost column. Each is measured against
        // the nearest accidental above it; heads without one are passed over.
        int column = prevColumn >= 0 && prevStep - seg.heads[i].step < 6 ? prevColumn + 1 : 0;
        columns[i] = column;
        prevStep = seg.heads[i].step;
        prevColumn = column;
    }
    return columns;
}

// `side` is 1 for a curve below the heads and -1 for one above, since y grows downwards.
void drawTie(const Engraver& e, double x0, double x1, double y, double side) {
    const EngravingStyle& st = e.st;
    // A tie with too little room between its heads is left out. This also catches an end that lies
    // before the start, given a positive minimum.
    if (x1 - x0 < st.tieMinLength * e.sp) return;
    double endY = y + st.tieLift * side * e.sp;
    // The bulge grows with length up to a cap. The sign is applied after the cap, so both sides
    // are limited alike.
    double bulge = side * std::min(st.tieMaxBulge * e.sp, (x1 - x0) * st.tieBulgePerLength + st.tieBaseBulge * e.sp);
    // A quadratic curve's middle lies halfway to its control point, so the
    // inner curve comes back twice the tie's thickness there.
    fillCrescent(e, {x0, endY}, {x1, endY}, {(x0 + x1) / 2, endY + bulge}, 2 * st.tieMidpointThickness * e.sp);
}

// Ties of a chord curve away from its middle: the lower half below, the upper
// half above; a single note's, and a middle note's, opposite the stem.
double tieSide(const NoteSegment& seg, std::size_t head, bool stemUp) {
    const std::size_t count = seg.heads.size();
    // With three heads, head 0 gives 1 < 3 and curves below, head 2 gives 5 > 3 and curves above,
    // and head 1 gives 3 on both sides and falls through to the stem rule.
    if (count > 1 && 2 * head + 1 < count) return 1;
    if (count > 1 && 2 * head + 1 > count) return -1;
    return stemUp ? 1 : -1;
}

// Marks stand on the side of the heads away from the stem and move outwards from there.
void drawArticulations(const Engraver& e, const Placed& p, bool stemUp) {
    const NoteSegment& seg = *p.seg;
    double pos = stemUp ? e.y(seg.hand, seg.heads.front().step) + e.st.articulationOffset * e.sp
                        : e.y(seg.hand, seg.heads.back().step) - e.st.articulationOffset * e.sp;
    double direction = stemUp ? 1 : -1;
    e.s.setFill(e.pal.ink);
    // The fixed order puts the staccato nearest the head whatever the order in the segment, and
    // draws a repeated mark once.
    for (Articulation a : {Articulation::Staccato, Articulation::Accent}) {
        if (std::find(seg.articulations.begin(), seg.articulations.end(), a) == seg.articulations.end()) continue;
        char32_t code = a == Articulation::Staccato ? (stemUp ? glyph::kStaccatoBelow : glyph::kStaccatoAbove)
                                                    : (stemUp ? glyph::kAccentBelow : glyph::kAccentAbove);
        // Text is placed by its baseline, so the drop differs for marks above and below the notes.
        e.s.text({p.centre, pos + (stemUp ? e.st.staccatoBelowDrop : e.st.staccatoAboveDrop) * e.sp}, glyph::text(code),
                 {FontRole::Music, 4 * e.sp, 400}, TextAlign::Centre);
        // Reached just for a mark that was drawn, so an accent without a staccato takes the inner
        // place.
        pos += direction * e.st.articulationStep * e.sp;
    }
}

// A wavy line from below the lowest head to above the highest, its right
// edge at `right`.
void drawArpeggio(const Engraver& e, const NoteSegment& seg, double right) {
    const EngravingStyle& st = e.st;
    // The wave swings by its amplitude to both sides of x, which puts its rightmost points exactly
    // on `right`.
    const double x = right - st.arpeggioAmplitude * e.sp;
    const double bottom = e.y(seg.hand, seg.heads.front().step) + st.arpeggioOverhang * e.sp;
    const double top = e.y(seg.hand, seg.heads.back().step) - st.arpeggioOverhang * e.sp;
    std::vector<Point> wave;
    int side = 1;
    // Climbs from the bottom, as y shrinks upwards, changing sides at every point. The wave step
    // must be positive or the loop would not end.
    for (double y = bottom; y > top; y -= st.arpeggioWave * e.sp, side = -side)
        wave.push_back({x + side * st.arpeggioAmplitude * e.sp, y});
    // The last point is set on the centre at the exact top, wherever the regular steps happened to
    // stop.
    wave.push_back({x, top});
    e.s.setStroke(e.pal.ink);
    e.s.setLineWidth(e.line(st.arpeggioThickness));
    e.s.strokePolyline(wave);
}

// The segment must have at least one head, because the shift extremes are dereferenced;
// drawGroup() skips empty segments before it calls this.
void drawHeads(const Engraver& e, const Placed& p, bool stemUp) {
    const NoteSegment& seg = *p.seg;
    Hand hand = seg.hand;
    e.fadeAt(p.fadeAt);
    // Ledger lines go first, so that the heads are painted over them.
    e.s.setFill(e.pal.lines);
    for (std::size_t i = 0; i < seg.heads.size(); ++i)
        drawLedgers(e, hand, seg.heads[i].step, p.left + p.shift[i], p.hw, e.st.legerLineExtension * e.sp,
                    e.line(e.st.legerLineThickness));
    // Accidentals are measured from here and not from `left`, so they also clear a head pushed to
    // the left of a down stem.
    double leftmost = p.left + *std::min_element(p.shift.begin(), p.shift.end());
    // Dots start beyond a head displaced to the right. A shift to the left leaves them where they
    // are.
    double maxRight = std::max(0.0, *std::max_element(p.shift.begin(), p.shift.end()));
    std::vector<int> columns = accidentalColumns(seg);
    double leftEdge = leftmost;  // of the heads and their accidentals
    for (int i = static_cast<int>(seg.heads.size()) - 1; i >= 0; --i) {
        const NoteHead& head = seg.heads[i];
        double hx = p.left + p.shift[i], hy = e.y(hand, head.step);
        e.headFill(head);
        e.glyph(hx, hy, headGlyph(seg.value));
        // The hit box is centred on the head's height and carries the event's id, which ties a
        // click back to the note.
        e.hit({hx, hy - e.st.hitHeight / 2 * e.sp, p.hw, e.st.hitHeight * e.sp, e.n.events[head.event].id});
        if (head.accidental) {
            // Each column moves the accidental one column width further out, and its own width is
            // taken off so that its right edge keeps the gap.
            double ax = leftmost - (e.st.accidentalGap + glyph::accidentalWidth(*head.accidental)) * e.sp -
                        columns[i] * e.st.accidentalColumn * e.sp;
            e.glyph(ax, hy, glyph::accidentalGlyph(*head.accidental));
            leftEdge = std::min(leftEdge, ax);
        }
        if (head.tieToNext) {
            // A tie into the next system ends at this one's final barline.
            const double next = static_cast<double>(seg.tick + seg.len);
            double end = e.afterSystem(next) ? e.systemEnd - e.st.tieAtSystemEnd * e.sp
                                             : e.x(next) - e.st.tieBeforeNextNote * e.sp;
            drawTie(e, hx + p.hw, end, hy, tieSide(seg, static_cast<std::size_t>(i), stemUp));
        }
    }
    // Has to wait until the loop has lowered leftEdge past each accidental; otherwise the wavy
    // line would run through them.
    if (seg.arpeggio) drawArpeggio(e, seg, leftEdge - e.st.arpeggioGap * e.sp);
    // Back to ink, as the loop above chose a fill for each head.
    e.s.setFill(e.pal.ink);
    for (const NoteHead& head : seg.heads) {
        // Dots belong in spaces and even steps are taken as lines, so a head on step 4 gets its
        // dot at 5 and a head on 5 keeps 5. Testing for a zero remainder also works for negative
        // steps.
        int dotStep = head.step % 2 == 0 ? head.step + 1 : head.step;
        for (int k = 0; k < seg.dots; ++k)
            e.glyph(p.left + p.hw + maxRight + (e.st.dotGap + e.st.dotStep * k) * e.sp, e.y(hand, dotStep),
                    glyph::kDot);
    }
    if (!seg.articulations.empty()) drawArticulations(e, p, stemUp);
}

// The end is passed in because a beamed stem runs to the beam, not to p.stemEnd.
void drawStem(const Engraver& e, const Placed& p, double end) {
    double w = e.line(e.st.stemThickness);
    e.fadeAt(p.fadeAt);
    e.s.setFill(e.pal.ink);
    // The smaller y is the top and the height is made positive, so one call serves stems in both
    // directions.
    e.s.fillRect({p.stemX - w / 2, std::min(p.stemStart, end), w, std::abs(end - p.stemStart)});
}

// The outer edge of a beam: where the stems end. It follows the direction
// of its outer notes, with a limited slope, and lies far enough out that no
// stem is shorter than it would be alone.
struct BeamLine {
    double x0 = 0;
    double y0 = 0;
    double slope = 0;
    double at(double x) const { return y0 + slope * (x - x0); }
};

// Needs a non-empty group whose members all have stems. The line starts at the first stem's own
// end, gets its slope, and is then moved outwards as a whole.
BeamLine beamLine(const Engraver& e, const std::vector<Placed>& group, bool stemUp) {
    const Placed &first = group.front(), &last = group.back();
    auto outerHead = [&](const Placed& p) {
        return e.y(p.seg->hand, stemUp ? p.seg->heads.back().step : p.seg->heads.front().step);
    };
    BeamLine line{first.stemX, first.stemEnd, 0};
    const double span = last.stemX - first.stemX;
    // With no horizontal distance the slope stays 0, which avoids a division by zero.
    if (span > 0) {
        const double limit = std::min(e.st.beamMaxRise * e.sp, e.st.beamMaxSlope * span);
        // The rise is limited before it is divided: a rise of -12 with a limit of 8 over a span of
        // 40 gives a slope of -0.2.
        line.slope = std::clamp(outerHead(last) - outerHead(first), -limit, limit) / span;
    }
    // Out to the stem that needs it most.
    double shift = stemUp ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
    // For up stems ending at 50, 44 and 48 on a flat line at 50, the differences are 0, -6 and -2,
    // so the line moves up by 6 to 44. The first stem's difference is 0, so the line never moves
    // inwards.
    for (const Placed& p : group)
        shift = stemUp ? std::min(shift, p.stemEnd - line.at(p.stemX)) : std::max(shift, p.stemEnd - line.at(p.stemX));
    line.y0 += shift;
    return line;
}

void drawBeams(const Engraver& e, const std::vector<Placed>& group, bool stemUp, const BeamLine& line) {
    const double thick = e.st.beamThickness * e.sp, pitch = (e.st.beamThickness + e.st.beamSpacing) * e.sp;
    // The line is the beam's outer edge. That is its top for up stems, with further beams stacked
    // below; for down stems it is the bottom, so the thickness comes off first and further beams
    // stack above.
    auto topOf = [&](double x, int level) {
        return stemUp ? line.at(x) + level * pitch : line.at(x) - thick - level * pitch;
    };
    const double over = e.st.beamOverhang * e.sp, hook = e.st.beamHook * e.sp;
    auto bar = [&](double x0, double x1, int level) {
        if (line.slope == 0) {
            e.s.fillRect({x0, topOf(x0, level), x1 - x0, thick});
            return;
        }
        // A sloping beam is a parallelogram with vertical ends, so it meets the stems flush.
        const double y0 = topOf(x0, level), y1 = topOf(x1, level);
        e.s.fillPath({{PathStep::Kind::Move, {x0, y0}, {}},
                      {PathStep::Kind::Line, {x1, y1}, {}},
                      {PathStep::Kind::Line, {x1, y1 + thick}, {}},
                      {PathStep::Kind::Line, {x0, y0 + thick}, {}},
                      {PathStep::Kind::Close, {}, {}}});
    };
    // The beam belongs to the whole group and so takes its fade from the last member, while each
    // stem follows its own segment.
    e.fadeAt(group.back().fadeAt);
    e.s.setFill(e.pal.ink);
    bar(group.front().stemX - over, group.back().stemX + over, 0);
    std::size_t count = group.size();
    for (int level = 1; level <= 2; ++level) {
        for (std::size_t i = 0; i < count; ++i) {
            // Level 1 is the second beam and level 2 the third. A value of 0.25 needs two beams,
            // so it passes at level 1 and fails at level 2.
            auto needs = [&](std::size_t k) { return beamsNeeded(group[k].seg->value) > level; };
            if (!needs(i)) continue;
            // Neighbours are joined pair by pair; a longer run is made of bars that overlap at the
            // shared stems.
            if (i + 1 < count && needs(i + 1))
                bar(group[i].stemX - over, group[i + 1].stemX + over, level);
            else if (i == 0 || !needs(i - 1)) {
                // A short hook for a note with no partner at this level on either side. A note
                // already joined from its left never gets here.
                double x = group[i].stemX;
                // The hook points to the next note, or back into the group for the last one: a 0.5
                // followed by a 0.25 puts it to the left of the second stem.
                if (i + 1 < count)
                    bar(x - over, x + hook, level);
                else
                    bar(x - hook, x + over, level);
            }
        }
    }
}

// Whether the head continues a note tied over from the segment before.
bool tiedFrom(const NoteSegment* before, const NoteHead& head) {
    // Heads are matched by pitch, not by step. A null or rest predecessor means the note is struck
    // anew.
    return before && !before->rest && std::any_of(before->heads.begin(), before->heads.end(), [&](const NoteHead& h) {
               return h.tieToNext && h.pitch == head.pitch;
           });
}

// The fingers of a segment's struck heads, stacked in the order of the heads:
// on the side fingersAbove() gives, beyond the heads and beyond a stem or
// beam on that side. Button rows, circled, stack beyond the
// fingers in the same order.
void drawFingers(const Engraver& e, const Placed& p, const NoteSegment* before, double stemEnd) {
    const NoteSegment& seg = *p.seg;
    // The layout must be set; drawGroup() calls this for a printed system with fingers or button
    // rows switched on.
    const SystemLayout& layout = *e.o.layout;
    std::vector<int> digits, rows;  // bottom head first
    for (const NoteHead& head : seg.heads) {
        // A head held over by a tie is not struck again and needs no new finger.
        if (tiedFrom(before, head)) continue;
        const NotationEvent& event = e.n.events[head.event];
        // Values outside 0 to 9 are dropped, because each finger is drawn as one digit glyph
        // counted from zero.
        if (layout.fingers && event.finger && *event.finger >= 0 && *event.finger <= 9) digits.push_back(*event.finger);
        if (layout.buttonRows && event.row && *event.row >= 0 && *event.row <= 9) rows.push_back(*event.row);
    }
    if (digits.empty() && rows.empty()) return;
    const bool above = fingersAbove(seg);
    const EngravingStyle& st = e.st;
    const double step = st.fingerStep * e.sp;
    double edge = above ? e.y(seg.hand, seg.heads.back().step) - st.fingerClearance * e.sp
                        : e.y(seg.hand, seg.heads.front().step) + st.fingerClearance * e.sp;
    // A stem matters just when it points to the fingers' side. The end passed in already includes
    // the beam, which may lie further out than p.stemEnd.
    if (p.hasStem && seg.stemUp == above)
        edge = above ? std::min(edge, stemEnd - st.fingerOffStaff * e.sp)
                     : std::max(edge, stemEnd + st.fingerOffStaff * e.sp);
    // Never inside the staff: a digit there would hide a line.
    edge = above ? std::min(edge, e.topLine(seg.hand) - st.fingerOffStaff * e.sp)
                 : std::max(edge, e.bottom(seg.hand) + st.fingerOffStaff * e.sp);
    // The middle of the slot `k` away from the notes.
    auto slotMiddle = [&](std::size_t k) {
        double offset = (static_cast<double>(k) + 0.5) * step;
        return above ? edge - offset : edge + offset;
    };
    e.fadeAt(p.fadeAt);
    e.s.setFill(e.pal.ink);
    const TextStyle style{FontRole::Music, 4 * e.sp * st.fingerSize, 400};
    const std::size_t count = digits.size();
    for (std::size_t k = 0; k < count; ++k) {
        // Above: the lowest head's finger nearest the notes; below: the highest head's.
        std::size_t fromNotes = above ? k : count - 1 - k;
        // Digits rise from their baseline, so above the notes slot 0 sits on the edge itself,
        // while below it needs a whole slot of room. With three digits, a step of 10 and an edge
        // at 100, the baselines are 100, 90 and 80 above; below, the highest head's digit comes
        // first at 110, less a quarter space.
        double baseline = above ? edge - static_cast<double>(fromNotes) * step
                                : edge + (static_cast<double>(fromNotes) + 1) * step - 0.25 * e.sp;
        e.s.text({p.centre, baseline}, glyph::text(glyph::kFingeringZero + static_cast<char32_t>(digits[k])), style,
                 TextAlign::Centre);
    }
    const TextStyle rowStyle{FontRole::Serif, st.rowTextSize * e.sp, 400};
    e.s.setStroke(e.pal.ink);
    // The floor keeps the circles visible when the staff is very small.
    e.s.setLineWidth(std::max(0.7, 0.08 * e.sp));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Rows begin after the last finger slot: two fingers and two rows above the notes put the
        // rows in slots 2 and 3. Without fingers they start at slot 0.
        std::size_t fromNotes = count + (above ? k : rows.size() - 1 - k);
        double middle = slotMiddle(fromNotes);
        e.s.strokeCircle({p.centre, middle}, st.rowRadius * e.sp);
        // The baseline is lowered by a third of a space so that the digit looks centred in its
        // circle.
        e.s.text({p.centre, middle + 0.33 * e.sp}, std::to_string(rows[k]), rowStyle, TextAlign::Centre);
    }
}

// One segment, or a beam group as a unit.
void drawGroup(const Engraver& e, const std::vector<const NoteSegment*>& segs, const NoteSegment* before) {
    // The first member decides the stem direction for the whole group, since all stems must meet
    // one beam.
    bool stemUp = segs.front()->stemUp;
    std::vector<Placed> placed;
    for (const NoteSegment* seg : segs) {
        if (seg->rest) {
            drawRest(e, *seg);
            continue;
        }
        // Segments with nothing to place stay out of `placed`, which lets later steps rely on at
        // least one head.
        if (seg->heads.empty()) continue;
        placed.push_back(place(e, *seg, stemUp));
        drawHeads(e, placed.back(), stemUp);
    }
    // Rests are not in `placed`, so a beam passes over them. If fewer than two notes remain, or
    // one has no stem, the notes are drawn with flags instead.
    bool beamed = placed.size() >= 2 && segs.front()->beam &&
                  std::all_of(placed.begin(), placed.end(), [](const Placed& p) { return p.hasStem; });
    const BeamLine line = beamed ? beamLine(e, placed, stemUp) : BeamLine{};
    for (const Placed& p : placed) {
        if (!p.hasStem) continue;
        double end = beamed ? line.at(p.stemX) : p.stemEnd;
        drawStem(e, p, end);
        if (!beamed && p.seg->value < 1) {
            // Values of 0.5, 0.25 and 0.125 give flag indexes 0, 1 and 2.
            int index = beamsNeeded(p.seg->value) - 1;
            double w = e.line(e.st.stemThickness);
            e.glyph(p.stemX - w / 2, end, stemUp ? glyph::kFlagsUp[index] : glyph::kFlagsDown[index]);
        }
    }
    if (beamed) drawBeams(e, placed, stemUp, line);
    if (e.system && (e.o.layout->fingers || e.o.layout->buttonRows)) {
        for (std::size_t i = 0; i < placed.size(); ++i) {
            // Rests make the indexes of `placed` and `segs` differ, so the segment is looked up
            // again. Its true predecessor may be a rest, which correctly breaks a tie.
            auto at = std::find(segs.begin(), segs.end(), placed[i].seg);
            const NoteSegment* previous = at == segs.begin() ? before : *std::prev(at);
            drawFingers(e, placed[i], previous, beamed ? line.at(placed[i].stemX) : placed[i].stemEnd);
        }
    }
}

// Grace notes have black heads, an up stem and one flag, whatever the main note's direction;
// nearly all sizes are multiplied by the grace scale.
void drawGrace(const Engraver& e, const GraceGroup& group) {
    if (group.heads.empty()) return;
    const EngravingStyle& st = e.st;
    const double scale = st.graceScale;
    double hw = glyph::kHeadWidth * scale * e.sp;
    // Counted back from the main note: with a head width of 10 and a gap of 2, a group with
    // fromMain 2 stands 24 further left than one with 0.
    double gx =
        e.x(static_cast<double>(group.tick)) - st.graceBefore * e.sp - hw - group.fromMain * (hw + st.graceGap * e.sp);
    Hand hand = group.hand;
    e.fadeBeatAfter(group.tick);
    e.s.setFill(e.pal.lines);
    for (const NoteHead& head : group.heads)
        drawLedgers(e, hand, head.step, gx, hw, scale * st.legerLineExtension * e.sp,
                    scale * st.legerLineThickness * e.sp);
    for (const NoteHead& head : group.heads) {
        double hy = e.y(hand, head.step);
        e.headFill(head);
        e.glyph(gx, hy, glyph::kBlackHead, scale);
        e.hit({gx, hy - scale * st.hitHeight / 2 * e.sp, hw, scale * st.hitHeight * e.sp, e.n.events[head.event].id});
        if (head.accidental)
            e.glyph(gx - scale * (st.accidentalGap + glyph::accidentalWidth(*head.accidental)) * e.sp, hy,
                    glyph::accidentalGlyph(*head.accidental), scale);
    }
    double stemX = gx + hw - scale * st.stemInset * e.sp;
    // The stem is a fixed length above the highest head and is not stretched to the middle line as
    // in place().
    double top = e.y(hand, group.heads.back().step) - st.graceStemLength * e.sp;
    double bottom = e.y(hand, group.heads.front().step) - scale * st.stemAttachUp * e.sp;
    double w = e.line(scale * st.stemThickness);
    e.s.setFill(e.pal.ink);
    e.s.fillRect({stemX - w / 2, top, w, bottom - top});
    e.glyph(stemX - w / 2, top, glyph::kFlagsUp[0], scale);
    // Set even without a slash; the slash uses the full stem thickness, not the scaled one.
    e.s.setStroke(e.pal.ink);
    e.s.setLineWidth(e.line(st.stemThickness));
    // The slash of an acciaccatura, through stem and flag.
    if (group.slash)
        e.s.strokePolyline({{stemX - st.graceSlash * e.sp, top + 1.5 * e.sp}, {stemX + 0.75 * e.sp, top + 0.4 * e.sp}});
}

// The second half of each tie that the previous system broke off: from just
// after the header to the first note it ties into.
void drawIncomingTies(const Engraver& e, Hand hand, const std::vector<NoteSegment>& segs) {
    const Tick from = e.o.from;
    auto first =
        std::lower_bound(segs.begin(), segs.end(), from, [](const NoteSegment& s, Tick t) { return s.tick < t; });
    // Needs a sounding segment that starts exactly at the system's first tick and has a
    // predecessor in the voice. A system opening on a rest has nothing to tie into.
    if (first == segs.begin() || first == segs.end() || first->tick != from || first->rest) return;
    const NoteSegment& before = *std::prev(first);
    // The predecessor must end right where the system begins; after a gap its tie could not reach
    // across.
    if (before.rest || before.tick + before.len != from) return;
    // Placed again to learn where drawHeads() puts each head, including shifts for seconds and for
    // the other voice.
    Placed p = place(e, *first, first->stemUp);
    for (std::size_t i = 0; i < first->heads.size(); ++i) {
        const NoteHead& head = first->heads[i];
        bool tied = std::any_of(before.heads.begin(), before.heads.end(),
                                [&](const NoteHead& h) { return h.tieToNext && h.pitch == head.pitch; });
        if (!tied) continue;
        double x1 = p.left + p.shift[i] - e.st.tieIntoFirstNote * e.sp;
        // Normally starts after the header, but is pulled left if that leaves too little length:
        // with the header ending at 50, the head at 55 and a minimum of 12, the tie starts at 43.
        double x0 = std::min(e.continuationX(), x1 - e.st.tieMinContinuation * e.sp);
        e.fadeAt(p.fadeAt);
        e.headFill(head);
        // The stem direction comes from the segment where the tie began, so a single note's second
        // half curves to the same side as its first.
        drawTie(e, x0, x1, e.y(hand, head.step), tieSide(*first, i, before.stemUp));
    }
}

// A tuplet's number on its stem side, beyond stems and beams, with a bracket
// when its notes are not beamed together.
void drawTuplet(const Engraver& e, const std::vector<const NoteSegment*>& tuplet) {
    const EngravingStyle& st = e.st;
    const NoteSegment* firstNote = nullptr;
    for (const NoteSegment* s : tuplet)
        if (!s->rest && !s->heads.empty()) firstNote = firstNote ? firstNote : s;
    // A tuplet made up of rests alone has its number above.
    const bool up = firstNote ? firstNote->stemUp : true;
    const Hand hand = tuplet.front()->hand;
    // A rest outside the beam, or a member of another beam, makes the tuplet count as unbeamed,
    // and it then gets a bracket.
    const bool beamed = tuplet.size() > 1 && tuplet.front()->beam &&
                        std::all_of(tuplet.begin(), tuplet.end(),
                                    [&](const NoteSegment* s) { return s->beam == tuplet.front()->beam; });
    std::vector<Placed> placed;
    for (const NoteSegment* s : tuplet)
        if (!s->rest && !s->heads.empty()) placed.push_back(place(e, *s, s->stemUp));
    const bool onBeam = beamed && placed.size() >= 2 &&
                        std::all_of(placed.begin(), placed.end(), [](const Placed& p) { return p.hasStem; });
    const BeamLine line = onBeam ? beamLine(e, placed, up) : BeamLine{};
    // Starting from the staff's edge keeps the number outside the staff even when the notes lie
    // well within it.
    double edge = up ? e.topLine(hand) : e.bottom(hand);
    for (const Placed& p : placed) {
        const NoteSegment& s = *p.seg;
        double reach = 0;
        if (onBeam)
            reach = line.at(p.stemX);
        else if (p.hasStem && s.stemUp == up)
            reach = p.stemEnd;
        else
            reach = e.y(hand, up ? s.heads.back().step : s.heads.front().step) + (up ? -1 : 1) * e.sp;
        edge = up ? std::min(edge, reach) : std::max(edge, reach);
    }
    const double hw = glyph::kHeadWidth * e.sp;
    const double left = e.x(static_cast<double>(tuplet.front()->tick)) - hw / 2;
    const double right = e.x(static_cast<double>(tuplet.back()->tick)) + hw / 2;
    const double middle = (left + right) / 2;
    // Below the notes the number's height is added too, since digits rise from the baseline
    // towards the notes.
    double baseline =
        up ? edge - st.tupletClearance * e.sp : edge + (st.tupletClearance + st.tupletNumberHeight) * e.sp;
    // Beyond a slur on its side that passes over the number or the bracket.
    const double gap = st.tupletNumberGap * e.sp;
    for (const NotationSlur& slur : e.n.slurs) {
        if (slur.hand != hand || slur.above != up) continue;
        const std::optional<SlurCurve> curve = slurCurve(e, slur);
        if (!curve) continue;
        // The stretch that slur and tuplet share. A beamed tuplet has just the number to protect,
        // so the narrow range around the middle is used; otherwise the whole bracket counts.
        const double a = std::max(curve->from.x, beamed ? middle - gap : left);
        const double b = std::min(curve->to.x, beamed ? middle + gap : right);
        if (a > b) continue;
        // The curve's outermost point over [a, b] is at an end or at its vertex.
        for (double px : {a, b, std::clamp(curve->control.x, a, b)}) {
            const double y = curve->outerAt(px);
            // Moves outwards only, so several slurs can be taken in any order and the farthest one
            // decides.
            baseline = up ? std::min(baseline, y - st.tupletClearance * e.sp)
                          : std::max(baseline, y + (st.tupletClearance + st.tupletNumberHeight) * e.sp);
        }
    }
    e.fadeAt(tuplet.back()->tick + tuplet.back()->len);
    e.s.setFill(e.pal.ink);
    const int actual = std::clamp(tuplet.front()->tuplet->actual, 2, 9);
    e.s.text({middle, baseline}, glyph::text(glyph::kTupletDigit0 + static_cast<char32_t>(actual)),
             {FontRole::Music, 4 * e.sp, 400}, TextAlign::Centre);
    if (beamed) return;
    // The bracket runs level with the middle of the number.
    const double y = baseline - st.tupletNumberHeight / 2 * e.sp;
    // The hooks point back to the notes: downwards for a bracket above, upwards for one below.
    const double hook = (up ? 1 : -1) * st.tupletHook * e.sp;
    e.s.setStroke(e.pal.ink);
    e.s.setLineWidth(e.line(st.tupletBracketThickness));
    e.s.strokePolyline({{left, y + hook}, {left, y}, {middle - gap, y}});
    e.s.strokePolyline({{middle + gap, y}, {right, y}, {right, y + hook}});
}

void drawVoice(const Engraver& e, Hand hand, const std::vector<NoteSegment>& segs) {
    if (e.system) drawIncomingTies(e, hand, segs);
    // The scrolling view starts early by the longest length, so a note that began off screen but
    // still sounds is drawn. With firstTick 1000 and maxLen 400 the search starts at 600.
    double start = e.system ? static_cast<double>(e.o.from) : e.firstTick - static_cast<double>(e.n.maxLen);
    auto it = std::lower_bound(segs.begin(), segs.end(), start,
                               [](const NoteSegment& s, double t) { return static_cast<double>(s.tick) < t; });
    // A beam group is drawn whole, so start at its first member; a printed
    // system draws only its own segments, even of a bar split over two.
    if (!e.system)
        while (it != segs.begin() && it != segs.end() && it->beam && std::prev(it)->beam == it->beam) --it;
    auto inView = [&](const NoteSegment& s) {
        return static_cast<double>(s.tick) <= e.lastTick && (!e.system || s.tick < e.o.until);
    };
    // `tuplet` lives across groups, because an unbeamed tuplet is spread over several of them.
    std::vector<const NoteSegment*> group, tuplet;
    while (it != segs.end() && inView(*it)) {
        group.assign(1, &*it);
        auto next = std::next(it);
        // Gathers the following segments with the same beam; without a beam each segment is a
        // group of its own.
        if (it->beam)
            while (next != segs.end() && next->beam == it->beam && inView(*next)) group.push_back(&*next++);
        // The predecessor may lie before the drawn range, so a tie from the previous system still
        // suppresses the finger.
        drawGroup(e, group, it == segs.begin() ? nullptr : &*std::prev(it));
        for (const NoteSegment* s : group) {
            if (!s->tuplet) continue;
            // Drops members left over from a tuplet whose end was not reached.
            if (s->tuplet->start) tuplet.clear();
            tuplet.push_back(s);
            // Waits for the last member, by which time the notes of every collected member have
            // been drawn.
            if (s->tuplet->stop) drawTuplet(e, tuplet);
        }
        it = next;
    }
    // Ends the fading set for the last segment, so it does not carry over to what is drawn next.
    e.fadeNever();
}

void drawHand(const Engraver& e, Hand hand) {
    for (const GraceGroup& g : e.n.gracesOf(hand))
        if (e.markVisible(g.tick)) drawGrace(e, g);
    for (const std::vector<NoteSegment>* voice : e.n.voicesOf(hand)) drawVoice(e, hand, *voice);
}

}  // namespace

// Moves the lower voice right by one upper head when their heads clash, else 0. place() adds it to
// the centre.
double voiceShift(const Engraver& e, const NoteSegment& seg) {
    if (seg.side != VoiceSide::Lower || seg.heads.empty()) return 0;
    for (const std::vector<NoteSegment>* voice : e.n.voicesOf(seg.hand)) {
        auto it = std::lower_bound(voice->begin(), voice->end(), seg.tick,
                                   [](const NoteSegment& s, Tick t) { return s.tick < t; });
        // The side test also rules out the segment itself when its own voice is searched. An upper
        // note that began earlier and still sounds does not count, as ticks must be equal.
        if (it != voice->end() && it->tick == seg.tick && it->side == VoiceSide::Upper && !it->rest &&
            clashes(seg, *it))
            return headWidthOf(*it) * e.sp;
    }
    return 0;
}

// Finds the segment that starts exactly at `tick`; one that merely sounds through it gives null,
// as does a voice number out of range. The pointer leads into the voice's own vector and is good
// as long as that is unchanged.
const NoteSegment* segmentAt(const Engraver& e, Hand hand, int voice, Tick tick) {
    const auto voices = e.n.voicesOf(hand);
    if (voice < 0 || static_cast<std::size_t>(voice) >= voices.size()) return nullptr;
    const std::vector<NoteSegment>& segs = *voices[static_cast<std::size_t>(voice)];
    auto it = std::lower_bound(segs.begin(), segs.end(), tick, [](const NoteSegment& s, Tick t) { return s.tick < t; });
    return it != segs.end() && it->tick == tick ? &*it : nullptr;
}

void drawNotes(const Engraver& e) {
    for (Hand hand : kHands) drawHand(e, hand);
}

}  // namespace plivora::engrave
