#pragma once

#include <QPainter>

#include "editor/view_models/instrument_picture_model.h"

namespace plivora::render {

// The bellows and the two cases of the instrument laid out in `box`, as the
// view shows them.
void drawInstrumentBody(QPainter& p, const Instrument& instrument, InstrumentView view, const PictureRect& box);

}  // namespace plivora::render
