/*
 * Engraves a stretch of notation into a list of drawing items and, for callers that draw at once,
 * paints it. It serves two cases: a system with a given layout, whose layout maps ticks to x, and
 * the scrolling staff view, where x is linear in the tick. Engraving first fixes the staff space,
 * edges and tick range, then draws staff lines, barlines, notes, marks and header through a
 * recorder that stores shapes instead of painting them. That order matters, because later items
 * cover earlier ones and the staff view's header has to hide music scrolled under it.
 */
#include "engrave/render_score.h"

#include <algorithm>
#include <cmath>

#include "engrave/engraver.h"
#include "notation/key_spelling.h"

namespace plivora {

namespace engrave {

// The inverse of tickAt; in the staff view both need musicLeft and sp set first. At a scale of
// 0.1, a note 480 ticks later stands 48 px further right.
double Engraver::x(double tick) const {
    if (system) return o.layout->x(tick);
    return musicLeft + kLeadInSpaces * sp + tick * o.scale - o.left;
}

double Engraver::tickAt(double px) const {
    if (system) return o.layout->tick(px);
    return (px - musicLeft - kLeadInSpaces * sp + o.left) / o.scale;
}

// Copies the current colours, line width, note link and fade into the item, so later state changes
// do not touch what is already recorded. The callers fill in the shape at once, before another add
// can move the items.
EngravedItem& ItemRecorder::add(EngravedItem::Kind kind, bool stroked) {
    EngravedItem& item = out_.items.emplace_back();
    item.kind = kind;
    item.colour = stroked ? state_.stroke : state_.fill;
    item.lineWidth = state_.lineWidth;
    item.note = state_.note;
    item.fadeAt = state_.fade;
    return item;
}

void ItemRecorder::fillRect(const ScoreRect& rect) { add(EngravedItem::Kind::Rect, false).rect = rect; }

void ItemRecorder::strokePolyline(const std::vector<Point>& points) {
    add(EngravedItem::Kind::Polyline, true).points = points;
}

void ItemRecorder::strokeCircle(Point centre, double radius) {
    EngravedItem& item = add(EngravedItem::Kind::Circle, true);
    item.points = {centre};
    item.radius = radius;
}

void ItemRecorder::fillCircle(Point centre, double radius) {
    EngravedItem& item = add(EngravedItem::Kind::Disc, false);
    item.points = {centre};
    item.radius = radius;
}

void ItemRecorder::fillPath(const std::vector<PathStep>& path) { add(EngravedItem::Kind::Path, false).path = path; }

void ItemRecorder::text(Point at, std::string_view utf8, const TextStyle& style, TextAlign align) {
    EngravedItem& item = add(EngravedItem::Kind::Text, false);
    item.points = {at};
    item.text = std::string(utf8);
    item.style = style;
    item.align = align;
}

// Links the items recorded from here on to this event. The map gives each event one entry in the
// notes however often it is named: the first event gets index 0, and naming it again finds 0
// instead of adding a copy. An index past the events leaves the state as it was.
void ItemRecorder::note(std::size_t event) {
    if (event >= notation_.events.size()) return;
    auto [it, added] = notes_.try_emplace(event, out_.notes.size());
    if (added) {
        const NotationEvent& e = notation_.events[event];
        out_.notes.push_back({e.id, e.tick, e.end, e.finger});
    }
    state_.note = it->second;
}

// The font size is four staff spaces, the height of a staff: at a space of 19 px and scale 1 that
// is 76 px.
void Engraver::glyph(double px, double py, char32_t code, double scale) const {
    s.text({px, py}, glyph::text(code), {FontRole::Music, 4 * sp * scale, 400}, TextAlign::Left);
}

void Engraver::glyphs(double px, double py, const std::string& utf8, double scale) const {
    s.text({px, py}, utf8, {FontRole::Music, 4 * sp * scale, 400}, TextAlign::Left);
}

// `fifths` only picks the sharp or flat positions; the sign itself is passed separately, so
// naturals can stand where the old key's signs were. The first sign drawn is at `x` whatever its
// index: from index 2 with a count of 2, the third and fourth positions are used, at `x` and one
// step to the right. The left hand's signs stand 14 steps, two octaves, lower.
void drawKeySigns(const Engraver& e, int fifths, int fromIndex, int count, double x, char32_t sign) {
    const int* steps = fifths >= 0 ? glyph::kSharpSteps : glyph::kFlatSteps;
    for (int k = fromIndex; k < fromIndex + count && k < 7; ++k) {
        double px = x + (k - fromIndex) * e.st.keySignStep * e.sp;
        e.glyph(px, e.y(Hand::R, steps[k]), sign);
        e.glyph(px, e.y(Hand::L, steps[k] - 14), sign);
    }
}

// The digits are centred two steps, one staff space, above and below the staff's middle line, so
// each number fills half the staff.
void drawTimeSignature(const Engraver& e, double x, int num, int den) {
    for (Hand hand : kHands) {
        int middle = bottomLineStep(hand) + 4;
        e.glyphs(x, e.y(hand, middle + 2), glyph::timeDigits(num));
        e.glyphs(x, e.y(hand, middle - 2), glyph::timeDigits(den));
    }
}

// The staff covers the steps from `bottom` to `bottom + 8`, so a step within it or right next to
// it gets no line. With the bottom line at step 30, a head at 27 gets one line at 28, and a head
// at 42 gets lines at 40 and 42.
void drawLedgers(const Engraver& e, Hand hand, int step, double left, double width, double reach, double thickness) {
    int bottom = bottomLineStep(hand);
    auto line = [&](int s) {
        e.s.fillRect({left - reach, e.y(hand, s) - thickness / 2, width + 2 * reach, thickness});
    };
    for (int s = bottom - 2; s >= step; s -= 2) line(s);
    for (int s = bottom + 10; s <= step; s += 2) line(s);
}

// Two curves between the same ends, the second with its control point pulled towards the chord, so
// the shape tapers to nothing at both tips. A quadratic curve's middle moves half as far as its
// control point: an inset of 8 makes the crescent 4 thick in the middle.
void fillCrescent(const Engraver& e, Point a, Point b, Point control, double inset) {
    double side = control.y > (a.y + b.y) / 2 ? 1 : -1;
    Point inner{control.x, control.y - side * inset};
    e.s.fillPath({{PathStep::Kind::Move, a, {}},
                  {PathStep::Kind::Quad, b, control},
                  {PathStep::Kind::Quad, a, inner},
                  {PathStep::Kind::Close, {}, {}}});
}

namespace {

// Takes the line's centre and returns the left edge of its rectangle.
double barlineLeft(const Engraver& e, double x) { return x - e.st.thinBarlineThickness / 2 * e.sp; }

void drawStaffLines(const Engraver& e, double from, double to) {
    e.s.setStroke(e.pal.lines);
    e.s.setLineWidth(e.line(e.st.staffLineThickness));
    for (Hand hand : kHands)
        for (int k = 0; k < 5; ++k) {
            double y = e.bottom(hand) - k * e.sp;
            e.s.strokePolyline({{from, y}, {to, y}});
        }
}

// Runs from the upper staff's top line to the lower staff's bottom line, so it also crosses the
// gap between them. The caller sets the fill.
void drawBarRect(const Engraver& e, double left, double width) {
    double top = e.topLine(Hand::R);
    e.s.fillRect({left, top, width, e.bottom(Hand::L) - top});
}

void drawChange(const Engraver& e, const SignatureChange& change, const Bar& bar, double barX) {
    double cx = barX + e.st.changeInset * e.sp;
    // The naturals cancel the old key's signs from index `kept` on. Each part moves `cx` on by its
    // own width, so a part that is absent leaves no hole.
    if (change.naturals > 0) {
        drawKeySigns(e, change.from, change.kept, change.naturals, cx, glyph::kNatural);
        cx += change.naturals * e.st.keySignStep * e.sp;
    }
    // `signs` only tells whether there are any to draw; the new key is then written out in full,
    // including signs it shares with the old one.
    int newSigns = change.signs > 0 ? std::abs(change.to) : 0;
    if (newSigns > 0) {
        drawKeySigns(e, change.to, 0, newSigns, cx, change.to > 0 ? glyph::kSharp : glyph::kFlat);
        cx += newSigns * e.st.keySignStep * e.sp;
    }
    if (change.time) drawTimeSignature(e, cx + e.st.timeAfterKey * e.sp, bar.num, bar.den);
}

TextStyle barNumberStyle(const Engraver& e) {
    return {FontRole::BarNumber, std::max(9.0, e.st.barNumberSize * e.sp), 400};
}

// Barlines, bar numbers and signature changes; returns the system's first bar number.
int drawBarlines(const Engraver& e) {
    const auto& bars = e.n.bars;
    // A system that goes on with a split bar starts with that bar's number.
    int firstNumber = 1;
    if (e.system) {
        // The first bar that ends after the system's start contains it. With bars of 1920 ticks, a
        // start at 1919 is in the first bar and one at 1920 in the second.
        auto containing =
            std::upper_bound(bars.begin(), bars.end(), e.o.from, [](Tick t, const Bar& bar) { return t < bar.end; });
        if (containing != bars.end())
            firstNumber = barNumberOf(e.n, static_cast<std::size_t>(containing - bars.begin()));
    }
    // Only bars whose barline can reach the visible area: the widest change is under 20 spaces.
    double fromTick = e.system ? static_cast<double>(e.o.from) : e.tickAt(e.musicLeft - 25 * e.sp);
    // A barline stands left of its bar's tick by the width of any signature change, so a bar that
    // starts past the right edge can still have its barline in view.
    double toTick = e.tickAt(e.right + 25 * e.sp);
    auto first = std::lower_bound(bars.begin(), bars.end(), fromTick - 1,
                                  [](const Bar& bar, double t) { return static_cast<double>(bar.tick) < t; });
    for (auto it = first; it != bars.end(); ++it) {
        std::size_t i = static_cast<std::size_t>(it - bars.begin());
        const Bar& bar = *it;
        if (static_cast<double>(bar.tick) > toTick) break;
        // Allows a tick of rounding: a start at 1919 lies in the bar before, but the bar at 1920
        // is the one that gives the number.
        if (e.system && std::abs(static_cast<double>(bar.tick - e.o.from)) <= 1) firstNumber = barNumberOf(e.n, i);
        if (i == 0) continue;
        // The header draws the line at the system's left edge, so a bar that starts there gets
        // none of its own.
        if (e.system && bar.tick <= e.o.from + 1) continue;
        auto change = signatureChangeAt(e.n, i);
        double width = change ? change->width : 0;
        // The change is drawn between the barline and the bar's first note, so its width pushes
        // the barline left: a width of 4 at 10 px per space moves it 40 px.
        double bx = e.x(static_cast<double>(bar.tick)) - e.sp * (e.st.barlineBeforeNote + width);
        if (bx < e.musicLeft - e.sp * (1 + width) || bx > e.right) continue;
        // Without the font or in the simplified view the signs are left out, but the barline keeps
        // its place as if they were there.
        if (change && e.font && !e.simplified) {
            e.s.setFill(e.pal.ink);
            drawChange(e, *change, bar, bx);
        }
        // A change at the system's end is its courtesy: drawn before the final barline, not after one of its own.
        if (e.system && bar.tick >= e.o.until) continue;
        e.s.setFill(e.pal.lines);
        drawBarRect(e, barlineLeft(e, bx), e.st.thinBarlineThickness * e.sp);
        if (!e.simplified && (!e.system || e.o.layout->everyBarNumber))
            e.s.text({bx + e.st.barNumberRight * e.sp, e.topLine(Hand::R) - e.st.barNumberAbove * e.sp},
                     std::to_string(barNumberOf(e.n, i)), barNumberStyle(e), TextAlign::Left);
    }
    if (e.system) {
        double fx = e.systemEnd;
        e.s.setFill(e.pal.lines);
        auto next =
            std::lower_bound(bars.begin(), bars.end(), e.o.until, [](const Bar& bar, Tick t) { return bar.tick < t; });
        const bool atBarline = next != bars.end() && next->tick == e.o.until;
        if (!bars.empty() && e.o.until >= bars.back().end) {
            // The final double bar: its thick line where the system ends, the thin one before it.
            const double thick = e.st.thickBarlineThickness * e.sp, thin = e.st.thinBarlineThickness * e.sp;
            // Placed from the right: the thick line first, then the gap and the thin line to its
            // left.
            const double thickLeft = fx - e.st.finalBarlineInset * e.sp;
            drawBarRect(e, thickLeft, thick);
            drawBarRect(e, thickLeft - e.st.barlineSeparation * e.sp - thin, thin);
        } else if (atBarline) {
            // A split bar goes on in the next system: no barline where it breaks.
            drawBarRect(e, barlineLeft(e, fx), e.st.thinBarlineThickness * e.sp);
        }
    }
    return firstNumber;
}

// The brace that joins the grand staff, left of the system's barline: each
// half an S-shaped crescent from a tip at the staff's end to the point in the middle.
void drawBrace(const Engraver& e, double barX) {
    double top = e.topLine(Hand::R), bottom = e.bottom(Hand::L);
    double half = (bottom - top) / 2, middle = top + half;
    double right = barX - e.st.braceGap * e.sp;
    // The width follows the height of the grand staff, but stays within limits measured in staff
    // spaces.
    double width =
        std::clamp(e.st.braceWidthPerHeight * (bottom - top), e.st.braceMinWidth * e.sp, e.st.braceMaxWidth * e.sp);
    double left = right - width, thick = e.st.braceThickness * width;
    e.s.setFill(e.pal.ink);
    for (double end : {top, bottom}) {
        double towards = end < middle ? 1 : -1;
        // Maps fractions to a point: `fx` across the width from the left, `fy` from this half's
        // tip to the middle. `towards` mirrors the lower half: with the staves from 100 to 300, an
        // `fy` of 0.5 gives 150 for the upper half and 250 for the lower.
        auto at = [&](double fx, double fy) { return Point{left + fx * width, end + towards * fy * half}; };
        Point tip{right, end}, point{left, middle}, bend = at(0.55, 0.5);
        Point bendInner{bend.x + thick, bend.y};
        // Runs down the outer edge from the tip over the bend to the point and back along an edge
        // moved right by `thick`; both edges meet at the tip and the point, so the brace is thin
        // there and thick at the bend.
        e.s.fillPath({{PathStep::Kind::Move, tip, {}},
                      {PathStep::Kind::Quad, bend, at(0.45, 0.08)},
                      {PathStep::Kind::Quad, point, at(0.6, 0.92)},
                      {PathStep::Kind::Quad, bendInner, {left + 0.55 * width + thick, middle - towards * 0.08 * half}},
                      {PathStep::Kind::Quad, tip, {left + 0.5 * width + thick, end + towards * 0.1 * half}},
                      {PathStep::Kind::Close, {}, {}}});
    }
}

void drawHeader(const Engraver& e) {
    const ScoreRect& r = e.rect;
    const double left = e.staffLeft();
    // The staff view's header hides the music scrolled under it; a printed
    // system has none there, and its box may reach into its neighbours'.
    if (!e.engraved()) {
        e.s.setFill(e.pal.header);
        e.s.fillRect({r.x, r.y, e.musicLeft - r.x, r.height});
    }
    const double staffStart = left + e.st.staffLeftInset * e.sp;
    // Drawn again over the header's width, since the fill above has covered the staff lines there.
    drawStaffLines(e, staffStart, e.musicLeft);
    e.s.setFill(e.pal.lines);
    drawBarRect(e, staffStart, e.line(e.st.thinBarlineThickness));
    if (!e.font) return;
    e.s.setFill(e.pal.ink);
    if (e.engraved()) drawBrace(e, staffStart);
    e.glyph(left + e.st.clefX * e.sp, e.y(Hand::R, 32), glyph::kGClef);
    e.glyph(left + e.st.clefX * e.sp, e.y(Hand::L, 24), glyph::kFClef);
    const auto& bars = e.n.bars;
    // The header shows the key and metre of the bar at the first visible tick, so in the staff
    // view it changes as the music scrolls. Past the last bar it keeps that bar's; stepping back
    // from the end needs at least one bar, which engraveSystem checks before drawing.
    auto bar = std::upper_bound(bars.begin(), bars.end(), e.firstTick,
                                [](double t, const Bar& b) { return t < static_cast<double>(b.end); });
    if (bar == bars.end()) bar = std::prev(bars.end());
    int fifths = fifthsAt(e.n.keys, e.n.fifths, bar->tick);
    int signs = std::min(7, std::abs(fifths));
    double kx = left + e.st.keyX * e.sp;
    drawKeySigns(e, fifths, 0, signs, kx, fifths > 0 ? glyph::kSharp : glyph::kFlat);
    if (!e.engraved() || e.o.layout->timeSignature) {
        auto [num, den] = writtenMetre(e.n, static_cast<std::size_t>(bar - bars.begin()));
        drawTimeSignature(e, kx + (signs * e.st.keySignStep + e.st.timeAfterKey) * e.sp, num, den);
    }
}

}  // namespace
}  // namespace engrave

// Passes on what decides where things stand; the selection, playhead and ghost go through
// overlay() instead, since they only matter when painting.
EngraveOptions RenderOptions::engraving(bool musicFont) const {
    return {scroll.scale, scroll.left, layout, from, until, palette, areaFill, musicFont, EngravingStyle{}};
}

ScoreOverlay RenderOptions::overlay() const { return {selected, scroll.playhead, ghost}; }

EngravedSystem engraveSystem(const Notation& notation, const ScoreRect& rect, const EngraveOptions& options) {
    EngravedSystem out;
    // A layout counts only with both of its mappings set; otherwise the staff view's linear one is
    // used and the staff space comes from the height of `rect`.
    bool system = options.layout.has_value() && options.layout->x && options.layout->tick;
    double sp = system ? options.layout->space : staffSpaceFor(rect.height, kMaxStaffSpace, &notation);
    // Too small a staff, too narrow a rectangle or no bars gives an empty system. Written as
    // negated comparisons so that NaN is turned away too.
    if (!(sp >= 3) || !(rect.width >= 120) || notation.bars.empty()) return out;
    if (!system && !(options.scale > 0)) return out;

    engrave::ItemRecorder recorder(out, notation, options.musicFont);
    engrave::Engraver e{recorder, notation, options, rect, paletteFor(options.palette), system};
    e.font = options.musicFont;
    e.sp = sp;
    // Notes are simplified when the shorter note length gets too little room: at 0.05 px per tick,
    // 120 ticks take 6 px, which is compared with simplifiedBelowRoom staff spaces. A system with
    // a layout is never simplified.
    e.simplified = !system && options.scale * static_cast<double>(engrave::shorterNoteLength(notation)) <
                                  options.style.simplifiedBelowRoom * sp;
    if (system)
        e.place = {rect.y + options.layout->above * sp, options.layout->gap, options.layout->dynamics};
    else
        e.place = systemTop(rect, sp, &notation);
    // Must be set before the first call of x() or tickAt() in the staff view, as both measure from
    // it.
    e.musicLeft =
        rect.x + (system && options.layout->engraved ? options.layout->header * sp : headerWidth(notation, sp));
    e.right = rect.x + rect.width;
    if (system) {
        // The closing barline keeps the same distance before the `until` tick as an inner barline
        // before its bar.
        e.systemEnd = e.x(static_cast<double>(options.until)) - options.style.barlineBeforeNote * sp;
        e.right = std::min(e.right, e.systemEnd + options.style.systemEndRoom * sp);
    }
    e.firstTick = system ? static_cast<double>(options.from) : e.tickAt(e.musicLeft);
    // Needs the final right edge, so it comes after a system's end has shortened it.
    e.lastTick = e.tickAt(e.right);
    e.lowerBound = system ? e.firstTick : e.firstTick - notation.ppq;

    out.rect = rect;
    if (e.pal.area && options.areaFill) out.area = *e.pal.area;
    out.space = sp;
    out.musicLeft = e.musicLeft;
    out.right = e.right;
    out.top = e.topLine(Hand::R);
    out.bottom = e.bottom(Hand::L);
    // The staff view's function keeps its numbers by value, so it still works once the engraver
    // and options are gone. It has to match Engraver::x, or the playhead would drift from the
    // notes.
    if (system)
        out.x = options.layout->x;
    else
        out.x = [origin = e.musicLeft + kLeadInSpaces * sp - options.left, scale = options.scale](double tick) {
            return origin + tick * scale;
        };

    engrave::drawStaffLines(e, e.staffLeft() + options.style.staffLeftInset * sp, e.right);
    int firstBar = engrave::drawBarlines(e);
    if (e.simplified) {
        engrave::drawSimplifiedNotes(e);
    } else if (e.font) {
        engrave::drawNotes(e);
        engrave::drawMarks(e);
    }
    // After the notes and marks, so that its background covers those scrolled to the left of the
    // music.
    engrave::drawHeader(e);
    // An engraved score numbers every system but the first, which starts at bar 1.
    if (system && firstBar > 0 && !(e.engraved() && firstBar == 1 && options.from <= notation.bars.front().end)) {
        recorder.setFill(e.pal.lines);
        // A printed system's number stands over the clef, at a size one reads.
        const EngravingStyle& st = options.style;
        TextStyle style =
            e.engraved() ? TextStyle{FontRole::Serif, st.systemNumberSize * sp, 400} : engrave::barNumberStyle(e);
        double above = (e.engraved() ? st.systemNumberAbove : st.barNumberAbove) * sp;
        recorder.text({e.staffLeft() + st.staffLeftInset * sp, e.topLine(Hand::R) - above}, std::to_string(firstBar),
                      style, TextAlign::Left);
    }
    return out;
}

void renderScore(DrawingSurface& surface, const Notation& notation, const ScoreRect& rect,
                 const RenderOptions& options) {
    EngravedSystem system = engraveSystem(notation, rect, options.engraving(surface.musicFontLoaded()));
    // Written even when nothing was engraved, so the caller does not keep the hit boxes of an
    // earlier drawing.
    if (options.hits) *options.hits = system.hits;
    if (system.empty()) return;
    paintSystem(surface, system, options.overlay());
}

}  // namespace plivora
