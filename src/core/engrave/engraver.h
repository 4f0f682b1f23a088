#pragma once

#include <optional>
#include <string>

#include "engrave/glyphs.h"
#include "engrave/render_score.h"

namespace plivora::engrave {

// The coordinates and state one renderScore call shares between its parts.
struct Engraver {
    DrawingSurface& s;
    const Notation& n;
    const RenderOptions& o;
    ScoreRect rect;
    const ScorePalette& pal;
    bool system = false;  // system mode
    bool font = false;    // the music font is loaded
    double sp = 0;        // staff space in pixels
    SystemPlacement place{};
    double musicLeft = 0;
    double right = 0;
    double firstTick = 0;
    double lastTick = 0;
    double lowerBound = 0;  // of graces and marks
    double systemEnd = 0;   // system mode: the x of the final barline

    bool engraved() const { return system && o.layout->engraved; }
    // Where the staves start: an engraved system leaves room for its brace.
    double staffLeft() const { return rect.x + (engraved() ? kBraceSpaces * sp : 0); }
    // System mode: whether a tick lies before the system or at or after its end,
    // where ties, slurs and hairpins are broken off.
    bool beforeSystem(double tick) const { return system && tick < static_cast<double>(o.from); }
    bool afterSystem(double tick) const { return system && tick >= static_cast<double>(o.until); }
    // Where a curve or hairpin carried over from the previous system starts.
    double continuationX() const { return musicLeft + 0.6 * sp; }

    double x(double tick) const;
    double tickAt(double px) const;
    double bottom(Hand hand) const { return bottomLineY(place, sp, hand); }
    double topLine(Hand hand) const { return bottom(hand) - 4 * sp; }
    double y(Hand hand, int step) const { return stepY(place, sp, hand, step); }
    std::optional<Tick> playhead() const { return o.scroll.playhead; }

    bool markVisible(Tick tick) const { return tick >= lowerBound && tick <= lastTick; }
    // Alpha of something played by the playhead when `played`.
    double playedAlpha(bool played) const { return played ? 0.45 : 1.0; }
    bool playedBefore(Tick tick) const { return playhead() && tick < *playhead() - n.ppq; }
    Colour headColour(const NoteHead& head) const;

    void glyph(double px, double py, char32_t code, double scale = 1) const;
    void glyphs(double px, double py, const std::string& utf8, double scale = 1) const;
    void hit(const HitBox& box) const {
        if (o.hits) o.hits->push_back(box);
    }
};

// Notes, beams and grace groups of both hands.
void drawNotes(const Engraver& e);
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
