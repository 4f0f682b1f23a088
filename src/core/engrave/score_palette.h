#pragma once

#include <optional>

#include "engrave/drawing_surface.h"

namespace plivora {

// Colour roles of the engraving: symbols, lines (staff lines, ledger lines,
// barlines, bar numbers), the header's background and the whole area's.
struct ScorePalette {
    Colour ink;
    Colour lines;
    Colour header;
    std::optional<Colour> area;
};

enum class PaletteName { Dark, Print };

inline const ScorePalette kDarkPalette{
    {236, 231, 221, 0.92}, {236, 231, 221, 0.42}, {17, 14, 12, 0.97}, Colour{0, 0, 0, 0.3}};
inline const ScorePalette kPrintPalette{{0, 0, 0, 1}, {0, 0, 0, 1}, {255, 255, 255, 1}, std::nullopt};

inline const ScorePalette& paletteFor(PaletteName name) {
    return name == PaletteName::Print ? kPrintPalette : kDarkPalette;
}

inline const Colour kSelectedColour{0x4c, 0xc2, 0xff, 1};
inline const Colour kSoundingColour{0xe5, 0x48, 0x4d, 1};
inline const Colour kPlayheadColour{229, 72, 77, 0.85};
inline const Colour kFingerColours[5] = {
    {0xa3, 0x74, 0xe0, 1}, {0x3d, 0x8f, 0xe0, 1}, {0x24, 0xb0, 0x7a, 1}, {0xf0, 0xa0, 0x20, 1}, {0xe5, 0x48, 0x4d, 1}};

// Finger n above 5 wraps round the five colours.
inline const Colour& fingerHeadColour(int finger) { return kFingerColours[((finger - 1) % 5 + 5) % 5]; }

}  // namespace plivora
