#pragma once

#include <QImage>
#include <QPainter>

#include <deque>
#include <functional>
#include <string>

#include "editor/view_models/instrument_picture_model.h"
#include "instrument/names.h"

namespace plivora::render {

// What the picture of the accordion shows in one frame.
struct InstrumentScene {
    const Instrument* instrument = nullptr;
    InstrumentView view = InstrumentView::Front;
    std::string leftMode;
    OctaveNumbering octaves = OctaveNumbering::Ordinal;
    NoteNames names = NoteNames::Letters;
    ChordStyle chords = ChordStyle::Standard;
    HandButtonStates states;
};

// Paints the accordion. The body and the bare keyboards are drawn once into
// images and reused; only the button states are painted on every frame.
class InstrumentPainter {
public:
    // Paints the picture into a content box of `size` at the origin; the
    // caller translates the painter to where the content box is.
    void paint(QPainter& p, QSizeF size, const InstrumentScene& scene, qreal pixelRatio);
    std::size_t cachedImages() const { return slots_[0].size() + slots_[1].size() + slots_[2].size(); }

private:
    struct Cached {
        std::string key;
        QImage image;
    };
    // Slot 0 holds the body, 1 and 2 the right and left keyboards; at most
    // two images each, the oldest dropped first.
    const QImage& cached(int slot, const std::string& key, QSize size, qreal pixelRatio,
                         const std::function<void(QPainter&)>& draw);

    std::deque<Cached> slots_[3];
};

}  // namespace plivora::render
