#pragma once

#include <QPixmap>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/views/piano_roll.h"
#include "engrave/render_score.h"

namespace plivora::app {

class EditorController;
class PlaybackController;

// The engraved grand staff above the piano roll, on the roll's time axis: a
// fixed header (clefs, key and metre at the left edge) and 512-pixel tiles of
// music, of which only those near the visible part exist. Notes are selected,
// dragged diatonically in their key and added on it; a click between notes
// moves the playhead.
class StaffView : public RollTopLayer {
public:
    static constexpr int kHeight = 180;
    static constexpr int kTileWidth = 512;
    static constexpr int kTileOverlap = 240;
    static constexpr int kExtraTiles = 2;

    StaffView(EditorController& editor, PlaybackController& playback, PianoRoll& roll);

    int height() const override { return kHeight; }
    int gutter() const override;
    void paint(QPainter& p, double left, double width) override;
    void press(double x, double y, Qt::KeyboardModifiers mods) override;
    void doubleClick(double x, double y) override;
    void move(double x, double y) override;
    void release(double x, double y) override;
    void leave() override;

    // How many tiles exist now, how often tiles were engraved and painted, and the header drawn.
    std::size_t tileCount() const { return tiles_.size(); }
    int tilesEngraved() const { return tilesEngraved_; }
    int tilesDrawn() const { return tilesDrawn_; }
    int headersDrawn() const { return headersDrawn_; }
    // Where the head of a note is, in strip coordinates (as the roll's content).
    std::optional<QRectF> headBox(int id) const;

private:
    struct Drag {
        int id = 0;
        double x0 = 0, y0 = 0, x = 0, y = 0;
    };
    // Everything a tile's engraving depends on; the derived data's generation
    // stands for the written score.
    struct EngravingKey {
        std::uint64_t generation = 0;
        double scale = 0;
        double stripWidth = 0;
        bool operator==(const EngravingKey&) const = default;
    };
    // And what its picture depends on besides.
    struct TileKey {
        EngravingKey engraving;
        double pixelRatio = 1;
        std::set<int> selection;
        std::optional<Tick> playhead;
        std::vector<int> dragIds;
        double dragDx = 0;
        int dragSteps = 0;
        bool operator==(const TileKey&) const = default;
    };
    struct Tile {
        TileKey key;
        EngravedSystem engraved;   // in the tile's own coordinates
        std::vector<HitBox> hits;  // in strip coordinates
        QPixmap picture;
    };
    struct Frame {
        const Project* project = nullptr;
        const Notation* notation = nullptr;
        std::uint64_t generation = 0;  // of the derived data `notation` is part of
        double scale = 0;
        double space = 0;
        double header = 0;
        double gutter = 0;
        double stripWidth = 0;
    };

    std::optional<Frame> frame() const;
    std::optional<Tick> tilePlayhead(const Frame& f, int index) const;
    void engraveTile(const Frame& f, int index, Tile& tile, const EngravingKey& key);
    void drawTile(const Frame& f, int index, Tile& tile, const TileKey& key);
    void drawHeader(const Frame& f, double left, double pixelRatio);
    std::optional<GhostDrag> ghost(const Frame& f) const;
    Tick snappedTicks(const Frame& f, double dx) const;
    int steps(const Frame& f, double dy) const;
    const HitBox* hitAt(double x, double y) const;
    void redraw();

    EditorController& editor_;
    PlaybackController& playback_;
    PianoRoll& roll_;
    std::map<int, Tile> tiles_;
    QPixmap header_;
    std::optional<std::tuple<std::uint64_t, double, int, int, int, double>> headerKey_;
    std::optional<Drag> drag_;
    double left_ = 0;
    mutable std::pair<ProjectPtr, int> gutterOf_{nullptr, 0};  // the gutter of the project last asked for
    int tilesEngraved_ = 0;
    int tilesDrawn_ = 0;
    int headersDrawn_ = 0;
};

}  // namespace plivora::app
