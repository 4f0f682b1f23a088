#pragma once

#include <QColor>
#include <QString>

namespace plivora::app::style {

// The fixed dark palette.
inline const QColor kBg{0x12, 0x11, 0x10};
inline const QColor kSurface{0x1c, 0x1a, 0x18};
inline const QColor kSurface2{0x26, 0x23, 0x20};
inline const QColor kBorder{0x34, 0x30, 0x2b};
inline const QColor kText{0xf1, 0xec, 0xe4};
inline const QColor kMuted{0xa3, 0x9b, 0x90};
inline const QColor kAccent{0xd8, 0x57, 0x3c};
inline const QColor kError{0xff, 0x8c, 0x75};
inline const QColor kFingers[5] = {
    {0xa3, 0x74, 0xe0}, {0x3d, 0x8f, 0xe0}, {0x24, 0xb0, 0x7a}, {0xf0, 0xa0, 0x20}, {0xe5, 0x48, 0x4d}};

// The right column's radial background.
inline const QColor kInstrumentCentre{0x2e, 0x24, 0x20};
inline const QColor kInstrumentEdge{0x14, 0x11, 0x10};

// Sizes in logical pixels.
inline constexpr int kTextPx = 13;
inline constexpr double kLineHeight = 1.4;
inline constexpr int kCreditPx = 12;
inline constexpr int kCreditBottom = 16;
inline constexpr int kControlHeight = 30;
inline constexpr int kControlPadding = 10;
inline constexpr int kControlRadius = 7;
inline constexpr int kIconButtonWidth = 32;
inline constexpr int kSmallButtonHeight = 24;
inline constexpr int kSmallButtonWidth = 26;
inline constexpr double kDisabledOpacity = 0.4;
inline constexpr int kWindowWidth = 1440;
inline constexpr int kWindowHeight = 900;
inline constexpr int kMinWindowWidth = 1100;
inline constexpr int kMinWindowHeight = 680;
inline constexpr double kRightColumnShare = 0.44;
inline constexpr int kRightColumnMin = 460;
inline constexpr double kInstrumentViewShare = 0.62;

// The common look of every control, as a Qt style sheet.
QString styleSheet();

}  // namespace plivora::app::style
