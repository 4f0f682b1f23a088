#pragma once

#include <QColor>

#include <optional>

#include "engrave/score_palette.h"

namespace plivora::render {

// The fixed dark palette of the window, the views and the engraving on screen.
inline const QColor kBg{0x12, 0x11, 0x10};
inline const QColor kSurface{0x1c, 0x1a, 0x18};
inline const QColor kSurface2{0x26, 0x23, 0x20};
inline const QColor kBorder{0x34, 0x30, 0x2b};
inline const QColor kText{0xf1, 0xec, 0xe4};
inline const QColor kMuted{0xa3, 0x9b, 0x90};
inline const QColor kAccent{0xd8, 0x57, 0x3c};
inline const QColor kError{0xff, 0x8c, 0x75};
inline const QColor kWarning{0xf0, 0xc0, 0x60};
// The selected row or text in lists, menus and fields, under text-coloured letters.
inline const QColor kSelection{0x9c, 0x3f, 0x2b};
// Links, and links already followed.
inline const QColor kLink{0xff, 0xab, 0x91};
inline const QColor kLinkVisited{0xc5, 0x9b, 0xff};
// The text of a control that cannot be used now: dimmer than muted, still readable.
inline const QColor kDisabledText{0x94, 0x8c, 0x81};

// A colour of the core's palette as Qt paints it.
inline QColor qColour(const Colour& c) {
    QColor colour(c.r, c.g, c.b);
    colour.setAlphaF(static_cast<float>(c.a));
    return colour;
}

// The notes' colours by role, as the core defines them for the staff too.
inline const QColor kFingers[5] = {qColour(kFingerColours[0]), qColour(kFingerColours[1]), qColour(kFingerColours[2]),
                                   qColour(kFingerColours[3]), qColour(kFingerColours[4])};
inline const QColor kRightHand = qColour(kRightHandColour);
inline const QColor kLeftHand = qColour(kLeftHandColour);
inline const QColor kNoHand = qColour(kNoHandColour);
inline const QColor kSkipped = qColour(kSkippedColour);
inline const QColor kOrnament = qColour(kOrnamentColour);
inline const QColor kSounding = qColour(kSoundingColour);

// The colour of a finger from 1 to 5, `otherwise` for any other number.
inline QColor fingerColour(int finger, const QColor& otherwise) {
    const std::optional<Colour> colour = plivora::fingerColour(finger);
    return colour ? qColour(*colour) : otherwise;
}

// The right column's radial background behind the instrument.
inline const QColor kInstrumentCentre{0x2e, 0x24, 0x20};
inline const QColor kInstrumentEdge{0x14, 0x11, 0x10};

}  // namespace plivora::render
