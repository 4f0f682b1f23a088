/*
 * Draws the marks around the notes: slurs, hints, bellows signs, registers, labels and dynamics.
 * The drawing loops walk the notation's lists, skip what is not visible, turn ticks and steps into
 * pixels through the Engraver and paint on its surface. Sizes are mostly given in spaces and
 * multiplied by e.sp, and y grows downwards, so a smaller y is higher on the page. Colour, line
 * width and fade stay in force from one mark to the next, so they must be set before drawing, and
 * drawMarks switches the fade off again at the end.
 */
#include <algorithm>
#include <cmath>

#include "engrave/engraver.h"
#include "io/utf8.h"

namespace plivora::engrave {

namespace {

void drawSlurs(const Engraver& e) {
    for (const NotationSlur& slur : e.n.slurs) {
        const std::optional<SlurCurve> curve = slurCurve(e, slur);
        if (!curve) continue;
        // The fade goes by the slur's last note, not by its first.
        e.fadeAt(slur.to);
        e.s.setFill(e.pal.ink);
        fillCrescent(e, curve->from, curve->to, curve->control, 2 * e.st.slurMidpointThickness * e.sp);
    }
}

// How far left of x(tick) the accidentals of the segment at the hint's tick reach.
double accidentalOffset(const Engraver& e, const NoteSegment& seg) {
    double hw = (seg.value >= 4 ? glyph::kWholeHeadWidth : glyph::kHeadWidth) * e.sp;
    double offset = -hw / 2;
    bool second = false;
    // The heads run from low to high, so two neighbours one step apart form a second.
    for (std::size_t i = 1; i < seg.heads.size(); ++i) second |= seg.heads[i].step - seg.heads[i - 1].step == 1;
    // With the stem down, a second puts a head on the left of the stem, and the accidentals must
    // start that much further out.
    if (!seg.stemUp && second) offset -= hw - e.st.secondShiftInset * e.sp;
    double widest = 0;
    int prevStep = 0, prevColumn = -1;
    for (int i = static_cast<int>(seg.heads.size()) - 1; i >= 0; --i) {
        const NoteHead& head = seg.heads[i];
        if (!head.accidental) continue;
        // Going from the top head down, an accidental less than six steps below the previous one
        // moves one column further left; otherwise it returns to column 0. Accidentals at steps 8,
        // 4 and 1 take columns 0, 1 and 2, and one at -5 is back in column 0.
        int column = prevColumn >= 0 && prevStep - head.step < 6 ? prevColumn + 1 : 0;
        widest = std::max(
            widest, e.st.accidentalGap + glyph::accidentalWidth(*head.accidental) + column * e.st.accidentalColumn);
        prevStep = head.step;
        prevColumn = column;
    }
    return offset - widest * e.sp;
}

// The spaces an arpeggio sign takes left of its chord's accidentals.
double arpeggioRoom(const EngravingStyle& st) { return st.arpeggioGap + 2 * st.arpeggioAmplitude; }

void drawHints(const Engraver& e) {
    const EngravingStyle& st = e.st;
    const double scale = st.hintScale;
    for (const Hint& hint : e.n.hints) {
        if (!e.markVisible(hint.tick)) continue;
        // Beside the note of its voice, clear of that note's accidentals.
        const auto voices = e.n.voicesOf(hint.hand);
        // The voice number is clamped to the hand's voices: -1 takes the first, and 5 takes the
        // last of two. The hand needs at least one voice, or size() - 1 would wrap around.
        const auto& segs =
            *voices[std::min<std::size_t>(static_cast<std::size_t>(std::max(0, hint.voice)), voices.size() - 1)];
        // The search relies on segments sorted by tick. It may stop at a later segment, so the
        // tick is compared again below.
        auto it = std::lower_bound(segs.begin(), segs.end(), hint.tick,
                                   [](const NoteSegment& s, Tick t) { return s.tick < t; });
        double tx = e.x(static_cast<double>(hint.tick));
        // Clear of the note's accidentals and arpeggio sign, where its heads stand aside too.
        const bool beside = it != segs.end() && it->tick == hint.tick && !it->rest;
        // The result is the sign's left edge. accidentalOffset is already negative and is
        // therefore added, while the gap, the sign's own room and any arpeggio are taken off.
        double x = beside ? tx + voiceShift(e, *it) + accidentalOffset(e, *it) -
                                (st.hintGap + 2.15 * scale + (it->arpeggio ? arpeggioRoom(st) : 0)) * e.sp
                          : tx - (glyph::kHeadWidth / 2 + st.hintGap + 2.15 * scale) * e.sp;
        double y = e.y(hint.hand, hint.step);
        e.fadeBeatAfter(hint.tick);
        // The ledger lines come first, so the small head lies over them.
        e.s.setFill(e.pal.lines);
        drawLedgers(e, hint.hand, hint.step, x + 0.35 * scale * e.sp, glyph::kHeadWidth * scale * e.sp,
                    scale * st.legerLineExtension * e.sp, scale * st.legerLineThickness * e.sp);
        e.s.setFill(e.pal.ink);
        e.glyph(x, y, glyph::kParenLeft, scale);
        e.glyph(x + 0.4 * scale * e.sp, y, glyph::kBlackHead, scale);
        e.glyph(x + 1.75 * scale * e.sp, y, glyph::kParenRight, scale);
    }
}

void drawBellows(const Engraver& e) {
    e.fadeNever();
    e.s.setStroke(e.pal.ink);
    e.s.setLineWidth(std::max(1.2, 0.16 * e.sp));
    double y = e.bottom(Hand::R) - e.st.bellowsAbove * e.sp;
    for (const BellowsMark& mark : e.n.bellows) {
        if (!e.markVisible(mark.tick)) continue;
        double x = e.x(static_cast<double>(mark.tick));
        auto at = [&](double dx, double dy) { return Point{x + dx * e.sp, y + dy * e.sp}; };
        // A push is a wedge pointing right. The other direction is a corner: a bar along the top
        // with a longer stroke down from its right end.
        if (mark.dir == BellowsDirection::Push)
            e.s.strokePolyline({at(-0.35, -0.65), at(0.35, 0), at(-0.35, 0.65)});
        else
            e.s.strokePolyline({at(-0.55, -0.6), at(0.35, -0.6), at(0.35, 0.7)});
    }
}

// Sets colours and line width but not the fade, which the caller must have settled.
void drawRegister(const Engraver& e, const RegisterMark& mark) {
    const EngravingStyle& st = e.st;
    Point c{e.x(static_cast<double>(mark.tick)) + st.registerRight * e.sp,
            mark.hand == Hand::R ? e.bottom(Hand::R) - st.registerAbove * e.sp
                                 : e.bottom(Hand::L) + st.registerBelow * e.sp};
    double r = st.registerRadius * e.sp;
    e.s.setStroke(e.pal.ink);
    e.s.setFill(e.pal.ink);
    e.s.setLineWidth(std::max(1.0, 0.12 * e.sp));
    e.s.strokeCircle(c, r);
    if (mark.hand == Hand::R) {
        // Half the width of the circle at 0.29 of its radius from the centre, by Pythagoras: about
        // 0.957 r, so the two dividing lines end on the circle.
        double half = r * std::sqrt(1 - 0.29 * 0.29);
        for (double dy : {-0.29 * r, 0.29 * r}) e.s.strokePolyline({{c.x - half, c.y + dy}, {c.x + half, c.y + dy}});
    }
    auto row = [&](double dy, int count) {
        // The dots are centred on the circle: three stand at -1, 0 and 1 times half the radius,
        // two at -0.5 and 0.5 times that.
        for (int k = 0; k < count; ++k)
            e.s.fillCircle({c.x + (k - (count - 1) / 2.0) * 0.5 * r, c.y + dy}, 0.17 * e.sp);
    };
    row(-0.55 * r, mark.high ? 1 : 0);
    // The middle row holds at most three dots, and a negative count draws none.
    row(0, std::min(3, std::max(0, mark.middle)));
    row(0.55 * r, mark.low ? 1 : 0);
}

double labelBaseline(const Engraver& e, const Label& label) {
    double base = e.topLine(label.hand) - e.st.labelAboveLine * e.sp;
    const auto& segs = e.n.segmentsOf(label.hand);
    auto it =
        std::upper_bound(segs.begin(), segs.end(), label.tick, [](Tick t, const NoteSegment& s) { return t < s.tick; });
    // The segments do not overlap, so the one covering the tick is the last starting at or before it.
    if (it != segs.begin()) {
        const NoteSegment& seg = *std::prev(it);
        // The segment found may have ended before the tick, or be a rest; then the label keeps its
        // place above the staff.
        if (!seg.rest && !seg.heads.empty() && label.tick < seg.tick + seg.len) {
            double high = e.y(label.hand, seg.heads.back().step);
            // An upward stem counts only for values below 4, since whole notes and longer have
            // none. Otherwise just the top head has to be cleared.
            double ref = seg.stemUp && seg.value < 4 ? high - e.st.stemLength * e.sp : high - 0.6 * e.sp;
            // Taking the minimum means an obstacle can only raise the label, never lower it.
            base = std::min(base, ref - e.st.labelAboveStem * e.sp);
        }
    }
    // Bellows signs stand above the right hand's staff, so a label at exactly the same tick has to
    // clear them.
    if (label.hand == Hand::R &&
        std::any_of(e.n.bellows.begin(), e.n.bellows.end(), [&](const BellowsMark& b) { return b.tick == label.tick; }))
        base = std::min(base, e.bottom(Hand::R) - e.st.labelAboveBellows * e.sp);
    return base;
}

void drawLabels(const Engraver& e) {
    TextStyle style{FontRole::Serif, e.st.labelSize * e.sp, 400};
    e.s.setFill(e.pal.ink);
    for (const Label& label : e.n.labels) {
        if (!e.markVisible(label.tick)) continue;
        e.fadeBeatAfter(label.tick);
        e.s.text({e.x(static_cast<double>(label.tick)) + e.st.labelRight * e.sp, labelBaseline(e, label)}, label.text,
                 style, TextAlign::Centre);
    }
}

std::string dynamicGlyphs(const std::string& mark) {
    std::string out;
    for (char c : mark) {
        // Other letters are dropped without a sign: "mf" gives two glyphs, "sfz" only the f.
        if (c == 'p') appendUtf8(out, glyph::kDynamicP);
        if (c == 'm') appendUtf8(out, glyph::kDynamicM);
        if (c == 'f') appendUtf8(out, glyph::kDynamicF);
    }
    return out;
}

void drawDynamics(const Engraver& e) {
    double base = e.bottom(Hand::R) + e.place.dynamics * e.sp;
    for (const DynamicMark& mark : e.n.dynamics) {
        Tick last = mark.end ? *mark.end : mark.tick;
        if (!e.spanVisible(mark.tick, last)) continue;
        // A hairpin from an earlier system that ends no later than e.o.from has nothing left to
        // show here.
        if (mark.end && e.beforeSystem(static_cast<double>(mark.tick)) && *mark.end <= e.o.from) continue;
        e.fadeAt(last);
        double x0 = e.x(static_cast<double>(mark.tick));
        if (!mark.end) {
            e.s.setFill(e.pal.ink);
            e.glyphs(x0 - e.st.dynamicLeft * e.sp, base, dynamicGlyphs(mark.mark));
            continue;
        }
        // A hairpin over a system break: to this system's end, and on from the next one's start.
        if (e.beforeSystem(static_cast<double>(mark.tick))) x0 = e.continuationX();
        const EngravingStyle& st = e.st;
        double x1 = e.afterSystem(static_cast<double>(*mark.end))
                        ? e.systemEnd - st.hairpinAtSystemEnd * e.sp
                        : e.x(static_cast<double>(*mark.end)) - st.hairpinEndGap * e.sp;
        // Keeps a hairpin at least one space long, even where the gap at its end would put x1 left
        // of x0.
        x1 = std::max(x0 + e.sp, x1);
        bool cresc = mark.mark == "cresc";
        // The apex is the closed end: on the left for "cresc", on the right for any other mark
        // with an end. Each part of a broken hairpin is drawn as a full wedge.
        double apexX = cresc ? x0 : x1, mouthX = cresc ? x1 : x0;
        double apexY = base - st.hairpinLift * e.sp;
        e.s.setStroke(e.pal.ink);
        e.s.setLineWidth(e.line(st.hairpinThickness));
        e.s.strokePolyline({{mouthX, apexY - st.hairpinOpening * e.sp}, {apexX, apexY}});
        e.s.strokePolyline({{apexX, apexY}, {mouthX, apexY + st.hairpinOpening * e.sp}});
    }
}

}  // namespace

double SlurCurve::outerAt(double px) const {
    const double width = to.x - from.x;
    // Positions beyond the slur take the height of its nearer end, and a slur without width gives
    // from.y. With both ends at 10 and the control at 2, the middle gives 2.5 + 1 + 2.5 = 6.
    const double t = width > 0 ? std::clamp((px - from.x) / width, 0.0, 1.0) : 0.0;
    // The control stands halfway across, so x runs evenly with t.
    return (1 - t) * (1 - t) * from.y + 2 * t * (1 - t) * control.y + t * t * to.y;
}

std::optional<SlurCurve> slurCurve(const Engraver& e, const NotationSlur& slur) {
    if (!e.spanVisible(slur.from, slur.to)) return std::nullopt;
    double side = slur.above ? -1 : 1;
    // A slur over a system break is drawn in both systems: to the end of
    // the first, and from the start of the next, each end at its own note's height.
    const bool broken = e.afterSystem(static_cast<double>(slur.to));
    const bool continued = e.beforeSystem(static_cast<double>(slur.from));
    const EngravingStyle& st = e.st;
    // Each end at its note, where a lower voice's heads stand aside.
    auto shiftOf = [&](Tick tick, int voice) {
        const NoteSegment* seg = segmentAt(e, slur.hand, voice, tick);
        return seg ? voiceShift(e, *seg) : 0.0;
    };
    double x0 = continued
                    ? e.continuationX()
                    : e.x(static_cast<double>(slur.from)) + shiftOf(slur.from, slur.fromVoice) + st.slurEndInset * e.sp;
    double x1 = broken ? e.systemEnd - st.slurEndInset * e.sp
                       : e.x(static_cast<double>(slur.to)) + shiftOf(slur.to, slur.toVoice) - st.slurEndInset * e.sp;
    // A part cut off on one side uses the height of the note it still reaches for both ends, so it
    // runs level.
    double y0 = e.y(slur.hand, continued ? slur.toStep : slur.fromStep) + st.slurClearance * side * e.sp;
    double y1 = e.y(slur.hand, broken ? slur.fromStep : slur.toStep) + st.slurClearance * side * e.sp;
    // The insets can leave too little width, or even a negative one. Nothing is drawn then, so
    // callers must expect an empty result for a visible slur too.
    if (x1 - x0 < st.tieMinLength * e.sp) return std::nullopt;
    // The height is measured from the outer end, so the arc bends away from both notes. Above the
    // notes, ends at 100 and 90 with a height of 12 put the control at 78, and the curve's middle
    // at 86.5.
    double outer = side > 0 ? std::max(y0, y1) : std::min(y0, y1);
    double control = outer + side * std::min(st.slurMaxHeight * e.sp,
                                             st.slurBaseHeight * e.sp + st.slurHeightPerPixel * std::abs(x1 - x0));
    return SlurCurve{{x0, y0}, {x1, y1}, {(x0 + x1) / 2, control}};
}

void drawMarks(const Engraver& e) {
    drawSlurs(e);
    drawHints(e);
    drawBellows(e);
    // Settles the fade for drawRegister, which sets none itself.
    e.fadeNever();
    for (const RegisterMark& mark : e.n.registers)
        if (e.markVisible(mark.tick)) drawRegister(e, mark);
    drawLabels(e);
    drawDynamics(e);
    // Labels and dynamics leave their own fade behind, which must not reach whatever is drawn
    // next.
    e.fadeNever();
}

}  // namespace plivora::engrave
