/*
 * Paints an engraved system's recorded items onto a drawing surface, choosing each item's colour
 * and fading only at paint time from the overlay. The same engraved system can therefore be
 * painted again for another selection, playhead or drag. The background comes first, then the
 * items in recorded order, then the dragged note heads, and the playhead on top. A separate lookup
 * maps a point back to a hit box.
 */
#include <algorithm>

#include "engrave/engraved_system.h"
#include "engrave/glyphs.h"
#include "engrave/score_palette.h"

namespace plivora {

namespace {

constexpr double kFadedAlpha = 0.45;
constexpr double kGhostAlpha = 0.6;

// Selection wins over sounding, and sounding over the recorded colour. A note from 480 to 960 is
// lit at 480 but no longer at 960, so of two adjoining notes only the later one lights up.
Colour itemColour(const EngravedSystem& system, const EngravedItem& item, const ScoreOverlay& overlay) {
    if (!item.note || *item.note >= system.notes.size()) return item.colour;
    const EngravedNote& note = system.notes[*item.note];
    if (overlay.selected.count(note.id)) return kSelectedColour;
    const auto& p = overlay.playhead;
    if (p && note.tick <= *p && *p < note.end) return note.finger ? fingerHeadColour(*note.finger) : kSoundingColour;
    return item.colour;
}

void paintItem(DrawingSurface& s, const EngravedItem& item, const Colour& colour) {
    using Kind = EngravedItem::Kind;
    switch (item.kind) {
        case Kind::Rect:
            s.setFill(colour);
            s.fillRect(item.rect);
            break;
        case Kind::Polyline:
            s.setStroke(colour);
            s.setLineWidth(item.lineWidth);
            s.strokePolyline(item.points);
            break;
        case Kind::Circle:
            s.setStroke(colour);
            s.setLineWidth(item.lineWidth);
            s.strokeCircle(item.points.front(), item.radius);
            break;
        case Kind::Disc:
            s.setFill(colour);
            s.fillCircle(item.points.front(), item.radius);
            break;
        case Kind::Path:
            s.setFill(colour);
            s.fillPath(item.path);
            break;
        case Kind::Text:
            s.setFill(colour);
            s.text(item.points.front(), item.text, item.style, item.align);
            break;
    }
}

// The clip starts at the music's left edge, so heads dragged left do not cover the clefs and key.
// One step is half a staff space and y grows downwards: with a space of 10, a drag of 2 steps
// lifts the heads 10 px.
void paintGhost(DrawingSurface& s, const EngravedSystem& system, const GhostDrag& ghost) {
    s.save();
    s.clip({system.musicLeft, system.rect.y, std::max(0.0, system.rect.x + system.rect.width - system.musicLeft),
            system.rect.height});
    s.setFill(kSelectedColour);
    s.setAlpha(kGhostAlpha);
    for (const HitBox& box : system.hits)
        if (std::find(ghost.ids.begin(), ghost.ids.end(), box.id) != ghost.ids.end())
            s.text({box.x + ghost.dx, box.y + box.h / 2 - ghost.dSteps * system.space / 2},
                   glyph::text(glyph::kBlackHead), {FontRole::Music, 4 * system.space, 400}, TextAlign::Left);
    s.restore();
}

void paintPlayhead(DrawingSurface& s, const EngravedSystem& system, Tick playhead) {
    if (!system.x) return;
    double px = system.x(static_cast<double>(playhead));
    if (px < system.musicLeft || px > system.right) return;
    const double sp = system.space;
    double top = system.top - 2 * sp;
    s.setFill(kPlayheadColour);
    // Centred on the playhead's x and at least 1.5 px wide; above a staff space of 9.375 px it
    // grows with the staff.
    s.fillRect({px - std::max(0.75, 0.08 * sp), top, std::max(1.5, 0.16 * sp), system.bottom + 2 * sp - top});
}

}  // namespace

void paintSystem(DrawingSurface& surface, const EngravedSystem& system, const ScoreOverlay& overlay) {
    surface.save();
    surface.clip(system.rect);
    if (system.area) {
        surface.setFill(*system.area);
        surface.fillRect(system.rect);
    }
    // Remembers the alpha last set, so the surface is told only when it changes; this counts on
    // the surface starting at 1.
    double alpha = 1;
    for (const EngravedItem& item : system.items) {
        double a = item.fadeAt && overlay.playhead && *overlay.playhead >= *item.fadeAt ? kFadedAlpha : 1.0;
        if (a != alpha) surface.setAlpha(alpha = a);
        paintItem(surface, item, itemColour(system, item, overlay));
    }
    // The last item may have been a faded one; the playhead must not inherit its alpha.
    surface.setAlpha(1);
    if (overlay.ghost && surface.musicFontLoaded()) paintGhost(surface, system, *overlay.ghost);
    if (overlay.playhead) paintPlayhead(surface, system, *overlay.playhead);
    surface.restore();
}

const HitBox* hitAt(const std::vector<HitBox>& hits, double x, double y, double tolerance) {
    // Searched from the back, so where boxes overlap the one added last wins. The tolerance widens
    // a box sideways only. The result points into `hits` and is valid only as long as that vector
    // is unchanged.
    for (auto box = hits.rbegin(); box != hits.rend(); ++box)
        if (box->x - tolerance <= x && x <= box->x + box->w + tolerance && box->y <= y && y <= box->y + box->h)
            return &*box;
    return nullptr;
}

}  // namespace plivora
