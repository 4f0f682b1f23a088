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

// The colours of the notes by their role, one set for the staff, the piano
// roll and the instrument. Drawing code outside the core maps these, it does
// not restate them.
inline const Colour kSelectedColour{0x4c, 0xc2, 0xff, 1};
inline const Colour kSoundingColour{0xe5, 0x48, 0x4d, 1};
inline const Colour kPlayheadColour{229, 72, 77, 0.85};
inline const Colour kRightHandColour{0x3d, 0x8f, 0xe0, 1};
inline const Colour kLeftHandColour{0xf0, 0xa0, 0x20, 1};
// A note that no hand plays yet, and the mark round a note in error.
inline const Colour kNoHandColour{0xe5, 0x48, 0x4d, 1};
inline const Colour kSkippedColour{0x8a, 0x84, 0x7b, 1};
// Grace notes and other ornaments written out as notes.
inline const Colour kOrnamentColour{0xb4, 0x8c, 0xff, 1};
// Fingers 1 to 5.
inline const Colour kFingerColours[5] = {
    {0xa3, 0x74, 0xe0, 1}, {0x3d, 0x8f, 0xe0, 1}, {0x24, 0xb0, 0x7a, 1}, {0xf0, 0xa0, 0x20, 1}, {0xe5, 0x48, 0x4d, 1}};

// The colour of a finger from 1 to 5; any other number is no finger and has none.
inline std::optional<Colour> fingerColour(int finger) {
    if (finger < 1 || finger > 5) return std::nullopt;
    return kFingerColours[finger - 1];
}

// A sounding note head: its finger's colour, else the sounding colour.
inline Colour fingerHeadColour(int finger) { return fingerColour(finger).value_or(kSoundingColour); }

}  // namespace plivora
