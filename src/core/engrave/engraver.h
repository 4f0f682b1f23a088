#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engrave/engraving_style.h"
#include "engrave/glyphs.h"
#include "engrave/render_score.h"

namespace plivora::engrave {

// The surface an engraving draws on: it keeps every call as a positioned item
// of the system, tagged with the note and the fade in force.
class ItemRecorder : public DrawingSurface {
public:
    ItemRecorder(EngravedSystem& out, const Notation& notation, bool musicFont)
        : out_(out), notation_(notation), font_(musicFont) {}

    bool musicFontLoaded() const override { return font_; }
    void save() override { stack_.push_back(state_); }
    void restore() override {
        if (stack_.empty()) return;
        state_ = stack_.back();
        stack_.pop_back();
    }
    void clip(const ScoreRect&) override {}  // the system is clipped as a whole
    void setAlpha(double) override {}        // items fade by the playhead only, through fade()
    void setLineWidth(double width) override { state_.lineWidth = width; }
    // A new fill ends the note's tag.
    void setFill(const Colour& colour) override {
        state_.fill = colour;
        state_.note.reset();
    }
    void setStroke(const Colour& colour) override { state_.stroke = colour; }
    void fillRect(const ScoreRect& rect) override;
    void strokePolyline(const std::vector<Point>& points) override;
    void strokeCircle(Point centre, double radius) override;
    void fillCircle(Point centre, double radius) override;
    void fillPath(const std::vector<PathStep>& path) override;
    void text(Point at, std::string_view utf8, const TextStyle& style, TextAlign align) override;

    // What follows shows the notation's event `event` (until the next fill).
    void note(std::size_t event);
    // What follows fades once the playhead reaches `tick` (never: nullopt).
    void fade(std::optional<Tick> tick) { state_.fade = tick; }
    void hit(const HitBox& box) { out_.hits.push_back(box); }

private:
    struct State {
        Colour fill;
        Colour stroke;
        double lineWidth = 1;
        std::optional<std::size_t> note;
        std::optional<Tick> fade;
    };
    EngravedItem& add(EngravedItem::Kind kind, bool stroked);

    EngravedSystem& out_;
    const Notation& notation_;
    bool font_;
    State state_;
    std::vector<State> stack_;
    std::unordered_map<std::size_t, std::size_t> notes_;  // event → index in out_.notes
};

// The coordinates and state one engraveSystem call shares between its parts.
struct Engraver {
    ItemRecorder& s;
    const Notation& n;
    const EngraveOptions& o;
    ScoreRect rect;
    const ScorePalette& pal;
    bool system = false;      // system mode
    bool font = false;        // the music font is loaded
    bool simplified = false;  // the staff view zoomed far out: lines, barlines and marks for heads
    double sp = 0;            // staff space in pixels
    SystemPlacement place{};
    double musicLeft = 0;
    double right = 0;
    double firstTick = 0;
    double lastTick = 0;
    double lowerBound = 0;  // of graces and marks
    double systemEnd = 0;   // system mode: the x of the final barline
    const EngravingStyle& st = o.style;

    bool engraved() const { return system && o.layout->engraved; }
    // Where the staves start: an engraved system leaves room for its brace.
    double staffLeft() const { return rect.x + (engraved() ? kBraceSpaces * sp : 0); }
    // A line `spaces` thick, never under a hairline.
    double line(double spaces) const { return std::max(st.minLinePixels, spaces * sp); }
    // System mode: whether a tick lies before the system or at or after its end,
    // where ties, slurs and hairpins are broken off.
    bool beforeSystem(double tick) const { return system && tick < static_cast<double>(o.from); }
    bool afterSystem(double tick) const { return system && tick >= static_cast<double>(o.until); }
    // Where a curve or hairpin carried over from the previous system starts.
    double continuationX() const { return musicLeft + st.continuationAfterHeader * sp; }

    double x(double tick) const;
    double tickAt(double px) const;
    double bottom(Hand hand) const { return bottomLineY(place, sp, hand); }
    double topLine(Hand hand) const { return bottom(hand) - 4 * sp; }
    double y(Hand hand, int step) const { return stepY(place, sp, hand, step); }

    bool markVisible(Tick tick) const { return spanVisible(tick, tick); }
    // Whether [from, to] reaches into what is engraved.
    bool spanVisible(Tick from, Tick to) const {
        return static_cast<double>(to) >= lowerBound && static_cast<double>(from) <= lastTick;
    }
    // What follows fades once the playhead reaches `end`.
    void fadeAt(Tick end) const { s.fade(end); }
    // What follows fades once the playhead is more than a beat past `tick`.
    void fadeBeatAfter(Tick tick) const { s.fade(tick + n.ppq + 1); }
    void fadeNever() const { s.fade(std::nullopt); }
    // What follows is the head's: in ink, in the selection's or the sounding colour when painted.
    void headFill(const NoteHead& head) const {
        s.setFill(pal.ink);
        s.note(head.event);
    }

    void glyph(double px, double py, char32_t code, double scale = 1) const;
    void glyphs(double px, double py, const std::string& utf8, double scale = 1) const;
    void hit(const HitBox& box) const { s.hit(box); }
};

// Notes, beams and grace groups of both hands.
void drawNotes(const Engraver& e);
// The heads of both hands as small marks, for a strip too tight for glyphs.
void drawSimplifiedNotes(const Engraver& e);
// The length the piece's shorter notes have: the lower quartile of the
// written notes' lengths, so that its dense passages decide and not a few
// long notes. A beat for a piece without notes.
Tick shorterNoteLength(const Notation& n);
// How far right of x(tick) a lower voice's heads stand, aside from a
// clashing upper voice at the same tick.
double voiceShift(const Engraver& e, const NoteSegment& seg);
// The note or rest of the hand's voice that starts at the tick, if any.
const NoteSegment* segmentAt(const Engraver& e, Hand hand, int voice, Tick tick);
// A slur as this system draws it: its ends and the outer control point of its
// curve, which stands halfway between the ends across.
struct SlurCurve {
    Point from;
    Point to;
    Point control;
    // The outer edge's y at `px`, clamped to the ends.
    double outerAt(double px) const;
};
// None when the slur is outside the system or too short to draw.
std::optional<SlurCurve> slurCurve(const Engraver& e, const NotationSlur& slur);
// Slurs, hints, bellows, registers, labels, dynamics.
void drawMarks(const Engraver& e);
// Signs of a key signature from `from` (index) for `count` signs at x, both staves.
void drawKeySigns(const Engraver& e, int fifths, int fromIndex, int count, double x, char32_t glyph);
void drawTimeSignature(const Engraver& e, double x, int num, int den);
// A crescent between two ends with the outer control; the inner returns `inset` closer.
void fillCrescent(const Engraver& e, Point a, Point b, Point control, double inset);
// Ledger lines for a head on `step` centred on [left, left + width].
void drawLedgers(const Engraver& e, Hand hand, int step, double left, double width, double reach, double thickness);

}  // namespace plivora::engrave
