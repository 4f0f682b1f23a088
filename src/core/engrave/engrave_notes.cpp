#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engrave/engraver.h"

namespace plivora::engrave {

namespace {

int middleStep(Hand hand) { return bottomLineStep(hand) + 4; }

double headWidthOf(const NoteSegment& seg) { return seg.value >= 4 ? glyph::kWholeHeadWidth : glyph::kHeadWidth; }

char32_t headGlyph(double value) {
    if (value >= 4) return glyph::kWholeHead;
    if (value >= 2) return glyph::kHalfHead;
    return glyph::kBlackHead;
}

int beamsNeeded(double value) {
    if (value <= 0.125 + 1e-9) return 3;
    if (value <= 0.25 + 1e-9) return 2;
    return 1;
}

char32_t restGlyph(double value) {
    const double values[6] = {4, 2, 1, 0.5, 0.25, 0.125};
    for (int i = 0; i < 6; ++i)
        if (std::abs(value - values[i]) < 1e-9) return glyph::kRests[i];
    return glyph::kRests[5];
}

// A note segment's heads as placed: their x (displaced for seconds) and the stem.
struct Placed {
    const NoteSegment* seg = nullptr;
    double centre = 0;  // x(tick)
    double hw = 0;      // head width in pixels
    double left = 0;    // undisplaced head left
    std::vector<double> shift;
    bool hasStem = false;
    double stemX = 0;
    double stemStart = 0;
    double stemEnd = 0;
    double alpha = 1;
};

// Whether the heads of a lower voice must stand aside from the upper voice's
// at the same tick: a second between them, or a unison the two cannot share
// (other heads or dots). A unison of like heads is one head for both.
bool clashes(const NoteSegment& lower, const NoteSegment& upper) {
    for (const NoteHead& a : lower.heads)
        for (const NoteHead& b : upper.heads) {
            if (std::abs(a.step - b.step) == 1) return true;
            if (a.step == b.step && (headGlyph(lower.value) != headGlyph(upper.value) || lower.dots != upper.dots))
                return true;
        }
    return false;
}

// The lower voice's heads move a head's width right of a clashing upper voice.
double voiceShift(const Engraver& e, const NoteSegment& seg) {
    if (seg.side != VoiceSide::Lower || seg.heads.empty()) return 0;
    for (const std::vector<NoteSegment>* voice : e.n.voicesOf(seg.hand)) {
        auto it = std::lower_bound(voice->begin(), voice->end(), seg.tick,
                                   [](const NoteSegment& s, Tick t) { return s.tick < t; });
        if (it != voice->end() && it->tick == seg.tick && it->side == VoiceSide::Upper && !it->rest &&
            clashes(seg, *it))
            return headWidthOf(*it) * e.sp;
    }
    return 0;
}

Placed place(const Engraver& e, const NoteSegment& seg, bool stemUp) {
    Placed p;
    p.seg = &seg;
    p.centre = e.x(static_cast<double>(seg.tick)) + voiceShift(e, seg);
    p.hw = headWidthOf(seg) * e.sp;
    p.left = p.centre - p.hw / 2;
    p.shift.assign(seg.heads.size(), 0);
    // Seconds: walk from the stem end inwards, pushing every other head of a cluster aside.
    int count = static_cast<int>(seg.heads.size());
    double offset = (p.hw - 0.1 * e.sp) * (stemUp ? 1 : -1);
    bool prevDisplaced = false;
    for (int k = 1; k < count; ++k) {
        int i = stemUp ? k : count - 1 - k;
        int prev = stemUp ? i - 1 : i + 1;
        if (std::abs(seg.heads[i].step - seg.heads[prev].step) == 1 && !prevDisplaced) {
            p.shift[i] = offset;
            prevDisplaced = true;
        } else {
            prevDisplaced = false;
        }
    }
    auto p0 = e.playhead();
    p.alpha = e.playedAlpha(p0 && seg.tick + seg.len <= *p0);
    if (seg.value < 4 && !seg.heads.empty()) {
        p.hasStem = true;
        Hand hand = seg.hand;
        double lowY = e.y(hand, seg.heads.front().step), highY = e.y(hand, seg.heads.back().step);
        double mid = e.y(hand, middleStep(hand));
        if (stemUp) {
            p.stemX = p.left + p.hw - 0.05 * e.sp;
            p.stemStart = lowY - 0.16 * e.sp;
            p.stemEnd = std::min(highY - 3.5 * e.sp, mid);
        } else {
            p.stemX = p.left + 0.05 * e.sp;
            p.stemStart = highY + 0.17 * e.sp;
            p.stemEnd = std::max(lowY + 3.5 * e.sp, mid);
        }
    }
    return p;
}

void drawRest(const Engraver& e, const NoteSegment& seg) {
    double x0 = e.x(static_cast<double>(seg.tick));
    double rx = seg.wholeBar ? (x0 + e.x(static_cast<double>(seg.tick + seg.len))) / 2 - 0.65 * e.sp : x0 - 0.5 * e.sp;
    int step = middleStep(seg.hand) + (std::abs(seg.value - 4) < 1e-9 ? 2 : 0);
    // A voice sharing its bar keeps its rests on its own side of the staff.
    if (seg.side == VoiceSide::Upper) step += 4;
    if (seg.side == VoiceSide::Lower) step -= 4;
    double ry = e.y(seg.hand, step);
    auto p = e.playhead();
    e.s.setAlpha(e.playedAlpha(p && seg.tick + seg.len <= *p));
    e.s.setFill(e.pal.ink);
    e.glyph(rx, ry, restGlyph(seg.value));
    for (int k = 0; k < seg.dots; ++k) e.glyph(rx + (1.5 + 0.5 * k) * e.sp, ry - 0.5 * e.sp, glyph::kDot);
}

// Accidentals stand in columns, the next one moving out while the one above is under a sixth away.
std::vector<int> accidentalColumns(const NoteSegment& seg) {
    std::vector<int> columns(seg.heads.size(), 0);
    int prevStep = 0, prevColumn = -1;
    for (int i = static_cast<int>(seg.heads.size()) - 1; i >= 0; --i) {
        if (!seg.heads[i].accidental) continue;
        int column = prevColumn >= 0 && prevStep - seg.heads[i].step < 6 ? prevColumn + 1 : 0;
        columns[i] = column;
        prevStep = seg.heads[i].step;
        prevColumn = column;
    }
    return columns;
}

void drawTie(const Engraver& e, double x0, double x1, double y, double side) {
    if (x1 - x0 < 0.5 * e.sp) return;
    double endY = y + 0.55 * side * e.sp;
    double bulge = side * std::min(1.2 * e.sp, (x1 - x0) * 0.18 + 0.3 * e.sp);
    fillCrescent(e, {x0, endY}, {x1, endY}, {(x0 + x1) / 2, endY + bulge}, 0.21 * e.sp);
}

// Ties of a chord curve away from its middle: the lower half below, the upper
// half above; a single note's, and a middle note's, opposite the stem.
double tieSide(const NoteSegment& seg, std::size_t head, bool stemUp) {
    const std::size_t count = seg.heads.size();
    if (count > 1 && 2 * head + 1 < count) return 1;
    if (count > 1 && 2 * head + 1 > count) return -1;
    return stemUp ? 1 : -1;
}

void drawArticulations(const Engraver& e, const Placed& p, bool stemUp) {
    const NoteSegment& seg = *p.seg;
    double pos =
        stemUp ? e.y(seg.hand, seg.heads.front().step) + 1.3 * e.sp : e.y(seg.hand, seg.heads.back().step) - 1.3 * e.sp;
    double direction = stemUp ? 1 : -1;
    e.s.setFill(e.pal.ink);
    for (Articulation a : {Articulation::Staccato, Articulation::Accent}) {
        if (std::find(seg.articulations.begin(), seg.articulations.end(), a) == seg.articulations.end()) continue;
        char32_t code = a == Articulation::Staccato ? (stemUp ? glyph::kStaccatoBelow : glyph::kStaccatoAbove)
                                                    : (stemUp ? glyph::kAccentBelow : glyph::kAccentAbove);
        e.s.text({p.centre, pos + (stemUp ? 0.25 : 0.15) * e.sp}, glyph::text(code), {FontRole::Music, 4 * e.sp, 400},
                 TextAlign::Centre);
        pos += direction * 1.1 * e.sp;
    }
}

void drawHeads(const Engraver& e, const Placed& p, bool stemUp) {
    const NoteSegment& seg = *p.seg;
    Hand hand = seg.hand;
    e.s.setAlpha(p.alpha);
    e.s.setFill(e.pal.lines);
    for (std::size_t i = 0; i < seg.heads.size(); ++i)
        drawLedgers(e, hand, seg.heads[i].step, p.left + p.shift[i], p.hw, 0.33 * e.sp, std::max(1.0, 0.16 * e.sp));
    double leftmost = p.left + *std::min_element(p.shift.begin(), p.shift.end());
    double maxRight = std::max(0.0, *std::max_element(p.shift.begin(), p.shift.end()));
    std::vector<int> columns = accidentalColumns(seg);
    for (int i = static_cast<int>(seg.heads.size()) - 1; i >= 0; --i) {
        const NoteHead& head = seg.heads[i];
        double hx = p.left + p.shift[i], hy = e.y(hand, head.step);
        Colour colour = e.headColour(head);
        e.s.setFill(colour);
        e.glyph(hx, hy, headGlyph(seg.value));
        e.hit({hx, hy - 0.55 * e.sp, p.hw, 1.1 * e.sp, e.n.events[head.event].id});
        if (head.accidental) {
            double ax = leftmost - (0.25 + glyph::accidentalWidth(*head.accidental)) * e.sp - columns[i] * 1.1 * e.sp;
            e.glyph(ax, hy, glyph::accidentalGlyph(*head.accidental));
        }
        if (head.tieToNext) {
            // A tie into the next system ends at this one's final barline.
            const double next = static_cast<double>(seg.tick + seg.len);
            double end = e.afterSystem(next) ? e.systemEnd - 0.15 * e.sp : e.x(next) - 0.65 * e.sp;
            drawTie(e, hx + p.hw, end, hy, tieSide(seg, static_cast<std::size_t>(i), stemUp));
        }
    }
    e.s.setFill(e.pal.ink);
    for (const NoteHead& head : seg.heads) {
        int dotStep = head.step % 2 == 0 ? head.step + 1 : head.step;
        for (int k = 0; k < seg.dots; ++k)
            e.glyph(p.left + p.hw + maxRight + (0.3 + 0.5 * k) * e.sp, e.y(hand, dotStep), glyph::kDot);
    }
    if (!seg.articulations.empty()) drawArticulations(e, p, stemUp);
}

void drawStem(const Engraver& e, const Placed& p, double end) {
    double w = std::max(1.0, 0.1 * e.sp);
    e.s.setAlpha(p.alpha);
    e.s.setFill(e.pal.ink);
    e.s.fillRect({p.stemX - w / 2, std::min(p.stemStart, end), w, std::abs(end - p.stemStart)});
}

void drawBeams(const Engraver& e, const std::vector<Placed>& group, bool stemUp, double beamY) {
    double thick = 0.5 * e.sp;
    auto topOf = [&](int level) { return stemUp ? beamY + 0.75 * level * e.sp : beamY - (0.5 + 0.75 * level) * e.sp; };
    auto bar = [&](double x0, double x1, int level) { e.s.fillRect({x0, topOf(level), x1 - x0, thick}); };
    e.s.setAlpha(group.back().alpha);
    e.s.setFill(e.pal.ink);
    bar(group.front().stemX - 0.05 * e.sp, group.back().stemX + 0.05 * e.sp, 0);
    std::size_t count = group.size();
    for (int level = 1; level <= 2; ++level) {
        for (std::size_t i = 0; i < count; ++i) {
            auto needs = [&](std::size_t k) { return beamsNeeded(group[k].seg->value) > level; };
            if (!needs(i)) continue;
            if (i + 1 < count && needs(i + 1))
                bar(group[i].stemX - 0.05 * e.sp, group[i + 1].stemX + 0.05 * e.sp, level);
            else if (i == 0 || !needs(i - 1)) {
                double x = group[i].stemX;
                if (i + 1 < count)
                    bar(x - 0.05 * e.sp, x + 1.1 * e.sp, level);
                else
                    bar(x - 1.1 * e.sp, x + 0.05 * e.sp, level);
            }
        }
    }
}

// Whether the head continues a note tied over from the segment before.
bool tiedFrom(const NoteSegment* before, const NoteHead& head) {
    return before && !before->rest && std::any_of(before->heads.begin(), before->heads.end(), [&](const NoteHead& h) {
               return h.tieToNext && h.pitch == head.pitch;
           });
}

// The fingers of a segment's struck heads, stacked in the order of the heads:
// over the right hand's notes and under the left hand's, beyond the heads and
// beyond a stem or beam on that side. Button rows, circled, stack beyond the
// fingers in the same order.
void drawFingers(const Engraver& e, const Placed& p, const NoteSegment* before, double stemEnd) {
    const NoteSegment& seg = *p.seg;
    const SystemLayout& layout = *e.o.layout;
    std::vector<int> digits, rows;  // bottom head first
    for (const NoteHead& head : seg.heads) {
        if (tiedFrom(before, head)) continue;
        const NotationEvent& event = e.n.events[head.event];
        if (layout.fingers && event.finger && *event.finger >= 0 && *event.finger <= 9) digits.push_back(*event.finger);
        if (layout.buttonRows && event.row && *event.row >= 0 && *event.row <= 9) rows.push_back(*event.row);
    }
    if (digits.empty() && rows.empty()) return;
    const bool above = seg.hand == Hand::R;
    const double step = 1.25 * e.sp;  // one digit's height with its air
    double edge =
        above ? e.y(seg.hand, seg.heads.back().step) - 0.9 * e.sp : e.y(seg.hand, seg.heads.front().step) + 0.9 * e.sp;
    if (p.hasStem && seg.stemUp == above)
        edge = above ? std::min(edge, stemEnd - 0.5 * e.sp) : std::max(edge, stemEnd + 0.5 * e.sp);
    // Never inside the staff: a digit there would hide a line.
    edge = above ? std::min(edge, e.topLine(seg.hand) - 0.5 * e.sp) : std::max(edge, e.bottom(seg.hand) + 0.5 * e.sp);
    // The middle of the slot `k` away from the notes.
    auto slotMiddle = [&](std::size_t k) {
        double offset = (static_cast<double>(k) + 0.5) * step;
        return above ? edge - offset : edge + offset;
    };
    e.s.setAlpha(p.alpha);
    e.s.setFill(e.pal.ink);
    const TextStyle style{FontRole::Music, 4 * e.sp * 0.85, 400};
    const std::size_t count = digits.size();
    for (std::size_t k = 0; k < count; ++k) {
        // Above: the lowest head's finger nearest the notes; below: the highest head's.
        std::size_t fromNotes = above ? k : count - 1 - k;
        double baseline = above ? edge - static_cast<double>(fromNotes) * step
                                : edge + (static_cast<double>(fromNotes) + 1) * step - 0.25 * e.sp;
        e.s.text({p.centre, baseline}, glyph::text(glyph::kFingeringZero + static_cast<char32_t>(digits[k])), style,
                 TextAlign::Centre);
    }
    const TextStyle rowStyle{FontRole::Serif, 0.95 * e.sp, 400};
    e.s.setStroke(e.pal.ink);
    e.s.setLineWidth(std::max(0.7, 0.08 * e.sp));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::size_t fromNotes = count + (above ? k : rows.size() - 1 - k);
        double middle = slotMiddle(fromNotes);
        e.s.strokeCircle({p.centre, middle}, 0.55 * e.sp);
        e.s.text({p.centre, middle + 0.33 * e.sp}, std::to_string(rows[k]), rowStyle, TextAlign::Centre);
    }
}

// One segment, or a beam group as a unit.
void drawGroup(const Engraver& e, const std::vector<const NoteSegment*>& segs, const NoteSegment* before) {
    bool stemUp = segs.front()->stemUp;
    std::vector<Placed> placed;
    for (const NoteSegment* seg : segs) {
        if (seg->rest) {
            drawRest(e, *seg);
            continue;
        }
        if (seg->heads.empty()) continue;
        placed.push_back(place(e, *seg, stemUp));
        drawHeads(e, placed.back(), stemUp);
    }
    bool beamed = placed.size() >= 2 && segs.front()->beam &&
                  std::all_of(placed.begin(), placed.end(), [](const Placed& p) { return p.hasStem; });
    double beamY = 0;
    if (beamed) {
        beamY = placed.front().stemEnd;
        for (const Placed& p : placed) beamY = stemUp ? std::min(beamY, p.stemEnd) : std::max(beamY, p.stemEnd);
    }
    for (const Placed& p : placed) {
        if (!p.hasStem) continue;
        double end = beamed ? beamY : p.stemEnd;
        drawStem(e, p, end);
        if (!beamed && p.seg->value < 1) {
            int index = beamsNeeded(p.seg->value) - 1;
            double w = std::max(1.0, 0.1 * e.sp);
            e.glyph(p.stemX - w / 2, end, stemUp ? glyph::kFlagsUp[index] : glyph::kFlagsDown[index]);
        }
    }
    if (beamed) drawBeams(e, placed, stemUp, beamY);
    if (e.system && (e.o.layout->fingers || e.o.layout->buttonRows)) {
        for (std::size_t i = 0; i < placed.size(); ++i) {
            auto at = std::find(segs.begin(), segs.end(), placed[i].seg);
            const NoteSegment* previous = at == segs.begin() ? before : *std::prev(at);
            drawFingers(e, placed[i], previous, beamed ? beamY : placed[i].stemEnd);
        }
    }
}

void drawGrace(const Engraver& e, const GraceGroup& group) {
    if (group.heads.empty()) return;
    const double scale = 0.62;
    double hw = glyph::kHeadWidth * scale * e.sp;
    double gx = e.x(static_cast<double>(group.tick)) - 1.4 * e.sp - hw;
    Hand hand = group.hand;
    auto p = e.playhead();
    e.s.setAlpha(e.playedAlpha(e.playedBefore(group.tick)));
    e.s.setFill(e.pal.lines);
    for (const NoteHead& head : group.heads) drawLedgers(e, hand, head.step, gx, hw, 0.2 * e.sp, 0.12 * e.sp);
    for (const NoteHead& head : group.heads) {
        double hy = e.y(hand, head.step);
        e.s.setFill(e.headColour(head));
        e.glyph(gx, hy, glyph::kBlackHead, scale);
        e.hit({gx, hy - 0.4 * e.sp, hw, 0.8 * e.sp, e.n.events[head.event].id});
        if (head.accidental) e.glyph(gx - 0.9 * e.sp, hy, glyph::accidentalGlyph(*head.accidental), scale);
    }
    (void)p;
    double stemX = gx + hw - 0.05 * e.sp;
    double top = e.y(hand, group.heads.back().step) - 2.6 * e.sp;
    double bottom = e.y(hand, group.heads.front().step) - 0.1 * e.sp;
    double w = std::max(1.0, 0.09 * e.sp);
    e.s.setFill(e.pal.ink);
    e.s.fillRect({stemX - w / 2, top, w, bottom - top});
    e.glyph(stemX - w / 2, top, glyph::kFlagsUp[0], scale);
    e.s.setStroke(e.pal.ink);
    e.s.setLineWidth(std::max(1.0, 0.1 * e.sp));
    e.s.strokePolyline({{stemX - 0.55 * e.sp, top + 1.5 * e.sp}, {stemX + 0.75 * e.sp, top + 0.4 * e.sp}});
}

// The second half of each tie that the previous system broke off: from just
// after the header to the first note it ties into.
void drawIncomingTies(const Engraver& e, Hand hand, const std::vector<NoteSegment>& segs) {
    const Tick from = e.o.from;
    auto first =
        std::lower_bound(segs.begin(), segs.end(), from, [](const NoteSegment& s, Tick t) { return s.tick < t; });
    if (first == segs.begin() || first == segs.end() || first->tick != from || first->rest) return;
    const NoteSegment& before = *std::prev(first);
    if (before.rest || before.tick + before.len != from) return;
    Placed p = place(e, *first, first->stemUp);
    for (std::size_t i = 0; i < first->heads.size(); ++i) {
        const NoteHead& head = first->heads[i];
        bool tied = std::any_of(before.heads.begin(), before.heads.end(),
                                [&](const NoteHead& h) { return h.tieToNext && h.pitch == head.pitch; });
        if (!tied) continue;
        double x1 = p.left + p.shift[i] - 0.15 * e.sp;
        double x0 = std::min(e.continuationX(), x1 - 1.2 * e.sp);
        e.s.setAlpha(p.alpha);
        e.s.setFill(e.headColour(head));
        drawTie(e, x0, x1, e.y(hand, head.step), tieSide(*first, i, before.stemUp));
    }
}

void drawVoice(const Engraver& e, Hand hand, const std::vector<NoteSegment>& segs) {
    if (e.system) drawIncomingTies(e, hand, segs);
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
    std::vector<const NoteSegment*> group;
    while (it != segs.end() && inView(*it)) {
        group.assign(1, &*it);
        auto next = std::next(it);
        if (it->beam)
            while (next != segs.end() && next->beam == it->beam && inView(*next)) group.push_back(&*next++);
        drawGroup(e, group, it == segs.begin() ? nullptr : &*std::prev(it));
        it = next;
    }
    e.s.setAlpha(1);
}

void drawHand(const Engraver& e, Hand hand) {
    for (const GraceGroup& g : e.n.gracesOf(hand))
        if (e.markVisible(g.tick)) drawGrace(e, g);
    for (const std::vector<NoteSegment>* voice : e.n.voicesOf(hand)) drawVoice(e, hand, *voice);
}

}  // namespace

void drawNotes(const Engraver& e) {
    for (Hand hand : kHands) drawHand(e, hand);
}

}  // namespace plivora::engrave
