#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

#include "render/palette.h"

namespace plivora::app::style {

// The colours come from the renderer, which the views and the engraving share.
using render::kAccent;
using render::kBg;
using render::kBorder;
using render::kDisabledText;
using render::kError;
using render::kFingers;
using render::kInstrumentCentre;
using render::kInstrumentEdge;
using render::kLink;
using render::kLinkVisited;
using render::kMuted;
using render::kSelection;
using render::kSurface;
using render::kSurface2;
using render::kText;
using render::kWarning;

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
// The bar of long work at the message line's right end, and its steps.
// The message line: its padding, and one line of text whatever it says.
inline constexpr int kMessagePaddingV = 6;
inline constexpr int kMessagePaddingH = 12;
inline constexpr int kWorkProgressWidth = 180;
inline constexpr int kWorkProgressMargin = 12;
inline constexpr int kWorkProgressSteps = 100;

// The common look of every control, as a Qt style sheet.
QString styleSheet();

// The height of the message line: one line of text in `font`'s family at the
// text size, with its padding. Fixed, so the workspace under it never moves.
int messageLineHeight(const QFont& font);

// Every role of every colour group, dark, for what the style sheet does not
// reach: pop-up lists, context menus, tooltips and Qt's own dialogs.
QPalette palette();

// The contrast ratio of two colours by their relative luminance (WCAG 2),
// from 1 (the same) to 21 (black on white); alpha is ignored.
double contrastRatio(const QColor& a, const QColor& b);
// Readable text by WCAG AA.
inline constexpr double kMinTextContrast = 4.5;

// The interface font, the style, the palette and the style sheet, for the
// whole application.
void applyLook(QApplication& application);

}  // namespace plivora::app::style
