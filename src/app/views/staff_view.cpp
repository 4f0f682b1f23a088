/*
 * Draws the score as a long strip above the piano roll, on the same time scale, and lets its note
 * heads be selected, dragged and added. The strip is cut into tiles kept in two stages: an
 * engraving, redone when the score or scale changes, and a picture, redrawn when selection,
 * playhead, drag or pixel ratio change as well. A pinned header covers the left end. The hit boxes
 * made with the tiles serve the pointer methods, so these depend on an earlier paint. A drag is
 * previewed as a ghost and becomes an edit on release.
 */
#include "app/views/staff_view.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/shell/editor_controller.h"
#include "app/shell/playback_controller.h"
#include "base/error.h"
#include "edit/editing.h"
#include "notation/key_spelling.h"
#include "render/painter_surface.h"
#include "render/score_fonts.h"

namespace plivora::app {

namespace {

const QColor kBackground{0x14, 0x13, 0x12};
const QColor kBorder{0x34, 0x30, 0x2b};
constexpr double kHitTolerance = 2;
constexpr double kMaxSpace = 12;

// Turns a failed font load into null, so the staff can still be drawn. Engraving and painting both
// ask here and so agree on whether there is a music font.
const render::ScoreFonts* fontsOrNone() {
    try {
        return &render::scoreFonts();
    } catch (const Error&) {
        return nullptr;  // lines and barlines only
    }
}

// Sizes the picture in device pixels (reusing it when the size holds) and clears it.
void prepareSurface(QPixmap& pixmap, double width, double height, double ratio) {
    QSize size(static_cast<int>(std::lround(width * ratio)), static_cast<int>(std::lround(height * ratio)));
    if (pixmap.size() != size) pixmap = QPixmap(size);
    // Must follow the size check, as a newly made pixmap starts with a ratio of 1. A width of 800
    // at ratio 1.5 is 1200 device pixels.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(kBackground);
}

int fifthsAtTick(const Notation& n, Tick tick) { return fifthsAt(n.keys, n.fifths, tick); }

}  // namespace

StaffView::StaffView(EditorController& editor, PlaybackController& playback, PianoRoll& roll)
    : editor_(editor), playback_(playback), roll_(roll) {}

// Gathers what painting and the pointer methods need, or nothing while project, geometry or
// derived data is absent. Project and notation are plain pointers into objects held by the editor,
// so a Frame is for use within one call and not after an edit.
std::optional<StaffView::Frame> StaffView::frame() const {
    const EditorState& state = editor_.state();
    ProjectPtr project = state.project();
    const RollGeometry* geometry = roll_.geometry();
    if (!project || !geometry) return std::nullopt;
    const std::shared_ptr<const ProjectDerived> derived = editor_.derived();
    if (!derived) return std::nullopt;
    Frame f;
    f.project = project.get();
    f.notation = &derived->notation;
    f.generation = derived->generation;
    f.scale = geometry->scale();
    f.space = staffSpaceFor(kHeight, kMaxSpace, f.notation);
    f.header = headerWidth(*f.notation, f.space);
    f.gutter = gutterWidth(*f.notation, kHeight);
    f.stripWidth = f.gutter + geometry->width();
    return f;
}

int StaffView::gutter() const {
    // The roll asks for it at every step of a paint and of a gesture.
    const ProjectPtr& project = editor_.project();
    if (!project) return 0;
    if (gutterOf_.first != project) {
        const std::shared_ptr<const ProjectDerived> derived = editor_.derived();
        // Returns without filling the cache, so the next call tries again once the derived data is
        // there.
        if (!derived) return 0;
        gutterOf_ = {project, static_cast<int>(std::lround(gutterWidth(derived->notation, kHeight)))};
    }
    return gutterOf_.second;
}

// Gives the playhead as far as it matters to one tile. The value is part of the tile's key, so
// holding it constant for distant positions saves redrawing every tile as playback advances.
std::optional<Tick> StaffView::tilePlayhead(const Frame& f, int index) const {
    std::optional<Tick> playhead = editor_.playhead();
    // A stopped playhead at the very start isn't shown.
    if (!playhead || (*playhead == 0 && !playback_.isPlaying())) return std::nullopt;
    double lo = (kTileWidth * index - kTileOverlap - f.gutter) / f.scale - f.notation->ppq;
    double hi = (kTileWidth * index + kTileWidth + kTileOverlap) / f.scale + static_cast<double>(f.notation->maxLen);
    if (static_cast<double>(*playhead) < lo) return std::nullopt;
    // If hi is 5000, playheads at 5200 and 9000 both give 5000, and the tile behind them keeps its
    // key.
    return static_cast<Tick>(std::min(static_cast<double>(*playhead), hi));
}

// Turns pixels into ticks on the grid: at 0.1 pixel per tick and a grid of 120, 20 pixels are 200
// ticks and become 240.
Tick StaffView::snappedTicks(const Frame& f, double dx) const {
    double grid = editor_.state().grid();
    return static_cast<Tick>(static_cast<double>(std::lround(dx / f.scale / grid)) * grid);
}

// One step is half a staff space, from a line to the next gap. With a space of 8, 12 pixels are 3
// steps.
int StaffView::steps(const Frame& f, double dy) const { return static_cast<int>(std::lround(dy / (f.space / 2))); }

std::optional<GhostDrag> StaffView::ghost(const Frame& f) const {
    if (!drag_) return std::nullopt;
    GhostDrag g;
    const auto& selection = editor_.state().selection();
    // A dragged note that is selected takes the whole selection along. It may also be unselected,
    // since a press with a modifier can deselect it and still start a drag; then it moves alone.
    if (selection.count(drag_->id))
        g.ids.assign(selection.begin(), selection.end());
    else
        g.ids = {drag_->id};
    // The snapped ticks are turned back into pixels, so the ghost jumps along the grid and shows
    // where release will put the notes.
    g.dx = static_cast<double>(snappedTicks(f, drag_->x - drag_->x0)) * f.scale;
    g.dSteps = steps(f, drag_->y0 - drag_->y);
    return g;
}

// Makes the costly part of a tile, which depends on nothing but the engraving key. The overlap on
// both sides lets signs that cross a tile border appear in both neighbours.
void StaffView::engraveTile(const Frame& f, int index, Tile& tile, const EngravingKey& key) {
    EngraveOptions options;
    options.scale = f.scale;
    options.left = static_cast<double>(kTileWidth * index - kTileOverlap);
    options.palette = PaletteName::Dark;
    options.areaFill = false;  // the staff's own background stays as it is
    options.musicFont = fontsOrNone() != nullptr;
    tile.engraved = engraveSystem(*f.notation, {0, 0, f.header + 2 * kTileOverlap + kTileWidth, kHeight}, options);
    tile.hits = tile.engraved.hits;
    // Moves the boxes from the tile's own x to content x, the coordinate in which pointer events
    // arrive.
    for (HitBox& h : tile.hits) h.x += kTileWidth * index - kTileOverlap;
    tile.key.engraving = key;
    ++tilesEngraved_;
}

void StaffView::drawTile(const Frame& f, int index, Tile& tile, const TileKey& key) {
    // A change of selection, playhead or drag reuses the engraving and just repaints it.
    if (tile.engraved.empty() || !(tile.key.engraving == key.engraving)) engraveTile(f, index, tile, key.engraving);
    // The last tile ends with the strip: for a strip of 2500, a header of 100 and tiles of 1000,
    // tile 2 is 400 wide. At least 1 pixel is kept, so the pixmap is never empty.
    double width =
        std::max(1.0, std::min<double>(kTileWidth, f.stripWidth - std::floor(f.header) - kTileWidth * index));
    prepareSurface(tile.picture, width, kHeight, key.pixelRatio);
    QPainter p(&tile.picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Pushes the engraved header and the left overlap out of the picture, which then begins
    // exactly at the tile's border.
    p.translate(-(std::floor(f.header) + kTileOverlap), 0);
    render::PainterSurface surface(p, fontsOrNone());
    ScoreOverlay overlay;
    overlay.selected.insert(key.selection.begin(), key.selection.end());
    overlay.playhead = key.playhead;
    overlay.ghost = ghost(f);
    paintSystem(surface, tile.engraved, overlay);
    tile.key = key;
    ++tilesDrawn_;
}

void StaffView::drawHeader(const Frame& f, double left, double pixelRatio) {
    // The header changes only with the key and metre of the bar at its right edge.
    double tickAtEdge = (left + f.header - f.gutter) / f.scale;
    const auto& bars = f.notation->bars;
    auto bar =
        std::find_if(bars.begin(), bars.end(), [&](const Bar& b) { return static_cast<double>(b.end) > tickAtEdge; });
    // Past the last bar the header falls back to 4/4 and the notation's own key.
    int num = bar == bars.end() ? 4 : bar->num, den = bar == bars.end() ? 4 : bar->den;
    int fifths = bar == bars.end() ? f.notation->fifths : fifthsAtTick(*f.notation, bar->tick);
    // The scroll position is left out of the key on purpose: scrolling within a bar leaves the
    // header picture as it is.
    auto key = std::make_tuple(f.generation, f.scale, fifths, num, den, pixelRatio);
    if (headerKey_ == key) return;
    headerKey_ = key;
    prepareSurface(header_, std::max(1.0, f.header), kHeight, pixelRatio);
    QPainter p(&header_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    render::PainterSurface surface(p, fontsOrNone());
    RenderOptions options;
    options.scroll = {f.scale, left, std::nullopt};
    options.areaFill = false;
    // The area is at least 200 wide even if the header is narrower; what goes beyond the picture
    // is cut off.
    renderScore(surface, *f.notation, {0, 0, std::max(f.header, 200.0), kHeight}, options);
    ++headersDrawn_;
}

void StaffView::paint(QPainter& p, double left, double width) {
    // Remembered for the pointer methods, which need it to tell whether a content x lies under the
    // pinned header.
    left_ = left;
    p.fillRect(QRectF(0, 0, width, kHeight), kBackground);
    auto f = frame();
    if (!f) return;
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // A strip of 2500 with a header of 100 and tiles of 1000 gives 2.4, so 3 tiles.
    const int count = std::max(1, static_cast<int>(std::ceil((f->stripWidth - std::floor(f->header)) / kTileWidth)));
    const int first = std::max(0, static_cast<int>(std::floor(left / kTileWidth)) - kExtraTiles);
    const int last = std::min(count - 1, static_cast<int>(std::floor((left + width) / kTileWidth)) + kExtraTiles);
    // Tiles out of range are dropped, which bounds the memory by the view's width and not the
    // piece's length. Their hit boxes go with them.
    for (auto it = tiles_.begin(); it != tiles_.end();)
        it = it->first < first || it->first > last ? tiles_.erase(it) : std::next(it);

    std::optional<GhostDrag> preview = ghost(*f);
    for (int i = first; i <= last; ++i) {
        TileKey key{.engraving = {f->generation, f->scale, f->stripWidth},
                    .pixelRatio = ratio,
                    .selection = editor_.state().selection(),
                    .playhead = tilePlayhead(*f, i),
                    .dragIds = preview ? preview->ids : std::vector<int>{},
                    .dragDx = preview ? preview->dx : 0,
                    .dragSteps = preview ? preview->dSteps : 0};
        Tile& tile = tiles_[i];
        if (tile.picture.isNull() || !(tile.key == key)) drawTile(*f, i, tile, key);
        p.drawPixmap(QPointF(std::floor(f->header) + kTileWidth * i - left, 0), tile.picture);
    }
    // Drawn after the tiles, because it has to cover the music that scrolls beneath it.
    drawHeader(*f, left, ratio);
    p.drawPixmap(QPointF(0, 0), header_);
    p.fillRect(QRectF(0, kHeight - 1, width, 1), kBorder);
}

// Searches from the rightmost tile back, since a head in an overlap can be in two tiles. The
// pointer leads into a tile and is valid only until the tiles change.
const HitBox* StaffView::hitAt(double x, double y) const {
    for (auto tile = tiles_.rbegin(); tile != tiles_.rend(); ++tile)
        if (const HitBox* box = plivora::hitAt(tile->second.hits, x, y, kHitTolerance)) return box;
    return nullptr;
}

// Finds heads only in the tiles kept by the last paint, and gives the box in content coordinates.
std::optional<QRectF> StaffView::headBox(int id) const {
    for (const auto& [index, tile] : tiles_)
        for (const HitBox& box : tile.hits)
            if (box.id == id) return QRectF(box.x, box.y, box.w, box.h);
    return std::nullopt;
}

void StaffView::redraw() { roll_.viewport()->update(); }

void StaffView::press(double x, double y, Qt::KeyboardModifiers mods) {
    if (drag_) {  // a press always starts afresh
        drag_.reset();
        redraw();
    }
    auto f = frame();
    // The pinned header does nothing. Heads in the lead-in between it and
    // the gutter can still be taken; the rest of the lead-in is no music.
    if (!f || x - left_ <= f->header) return;
    if (const HitBox* box = hitAt(x, y)) {
        // Copied before selecting, so nothing below relies on the box staying in its tile.
        int id = box->id;
        if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier))
            editor_.select({id}, SelectMode::Toggle);
        else if (!editor_.state().selection().count(id))
            editor_.select({id}, SelectMode::Replace);
        drag_ = Drag{id, x, y, x, y};
        return;
    }
    if (x - left_ <= f->gutter) return;
    // A press on empty staff clears the selection and seeks to the exact tick, without snapping to
    // the grid.
    editor_.select({}, SelectMode::Replace);
    playback_.seekTo(std::max<Tick>(0, static_cast<Tick>(std::lround((x - f->gutter) / f->scale))));
}

// Just records the pointer; the next paint works out the snapped ghost from it.
void StaffView::move(double x, double y) {
    if (!drag_) return;
    drag_->x = x;
    drag_->y = y;
    redraw();
}

void StaffView::release(double x, double y) {
    if (!drag_) return;
    drag_->x = x;
    drag_->y = y;
    Drag d = *drag_;
    auto f = frame();
    // ghost() reads drag_, so it has to run before the reset below.
    std::optional<GhostDrag> g = f ? ghost(*f) : std::nullopt;
    drag_.reset();
    redraw();
    if (!f || !g) return;
    Tick ticks = snappedTicks(*f, d.x - d.x0);
    int stepDelta = g->dSteps;
    // A click, or a drag too short to reach the next grid line or step, makes no edit.
    if (ticks == 0 && stepDelta == 0) return;
    ProjectPtr project = editor_.project();
    auto index = indexOfNote(*project, d.id);
    // The note may have gone from the project during the drag.
    if (!index) return;
    const Note& note = project->notes[*index];
    int pitchDelta = 0;
    if (stepDelta != 0) {
        int fifths = fifthsAtTick(*f->notation, note.tick);
        // The dragged note alone turns steps into semitones, and the others move by the same
        // amount. Without sharps or flats, 64 one step up is 65, so the difference is 1 and a
        // selected 60 goes to 61.
        pitchDelta = pitchAtStep(spellInKey(note.pitch, fifths).step + stepDelta, fifths) - note.pitch;
    }
    editor_.applyEdit(moveNotes(project, g->ids, ticks, pitchDelta));
}

void StaffView::leave() {
    if (!drag_) return;
    drag_.reset();
    redraw();
}

// Adds a note at a free spot right of the gutter. The height gives staff step and hand, and the
// key at the snapped tick turns the step into a pitch.
void StaffView::doubleClick(double x, double y) {
    auto f = frame();
    if (!f || x - left_ <= f->gutter || hitAt(x, y)) return;
    StaffHit hit = staffHit({0, 0, f->stripWidth, kHeight}, y, *f->notation);
    double grid = editor_.state().grid();
    Tick tick = static_cast<Tick>(std::max(0.0, std::round((x - f->gutter) / f->scale / grid) * grid));
    ProjectPtr project = editor_.project();
    AddedNote added = addNote(project, static_cast<double>(tick),
                              pitchAtStep(hit.step, fifthsAtTick(*f->notation, tick)), hit.hand, project->ppq);
    editor_.applyEdit(added.project);
    editor_.select({added.id}, SelectMode::Replace);
}

}  // namespace plivora::app
