/*
 * Turns the shared colour and size constants into the application's look: a style sheet for the
 * controls, a palette for what Qt paints itself, and two measuring helpers. applyLook is the entry
 * point that installs the font, palette and sheet. styleSheet fills the constants into one long
 * template and appends the rules that fingerRules generates. messageLineHeight repeats the sheet's
 * box arithmetic for the message line, so the two must change together. No state is kept here:
 * each function works from the constants and its arguments.
 */
#include "app/shell/style.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <cmath>

namespace plivora::app::style {

namespace {

// Each finger's button underlined in the finger's colour.
QString fingerRules() {
    // Fingers count from 1 and the colour table from 0, so finger 3 takes kFingers[2]. The
    // selector matches a button whose dynamic property "finger" holds that number.
    QString rules;
    for (int finger = 1; finger <= 5; ++finger)
        rules += QString("QPushButton[finger=\"%1\"] { border-bottom: 3px solid %2; }\n")
                     .arg(finger)
                     .arg(kFingers[finger - 1].name());
    return rules;
}

}  // namespace

// Rules pick widgets by class, object name or dynamic property, so a control gets its look by
// setting a property such as "primary" or "small". Qt evaluates these selectors when it polishes a
// widget; a property changed after that needs the widget polished again before the look follows.
QString styleSheet() {
    // name() writes #rrggbb and drops any alpha. The translucent colours in the sheet are
    // therefore literal rgba() values, and they do not follow a change of the constants.
    auto c = [](const QColor& color) { return color.name(); };
    // Each arg() replaces the lowest-numbered marker still left, so the calls must stay in marker
    // order: the message padding fills %16 and %17 and comes last, though it is used near the top.
    // The finger rules are joined on after the last arg(), which keeps their own %1 and %2 out of
    // this numbering.
    return QString(R"(
QWidget { color: %1; font-size: %2px; }
QWidget#root, QMainWindow { background: %3; }
QFrame#toolbar { background: %4; border-bottom: 1px solid %5; }
QLabel#messageLine { background: %6; border-bottom: 1px solid %5; padding: %16px %17px; }
QLabel#messageLine[kind="error"] { color: %7; }
QLabel#emptyText, QLabel#creditLine, QLabel#soundCreditLine, QLabel[muted="true"] { color: %8; }
QLabel#creditLine, QLabel#soundCreditLine { font-size: %9px; }
QPushButton, QComboBox {
  min-height: %10px; max-height: %10px; padding: 0 %11px; border-radius: %12px;
  background: %6; border: 1px solid %5; color: %1;
}
QPushButton:hover, QComboBox:hover { border-color: %8; }
QPushButton[primary="true"] { background: %13; border-color: %13; color: white; }
QPushButton:checked { background: %1; color: %3; }
QPushButton[icon="true"] { min-width: 32px; max-width: 32px; padding: 0; font-size: 16px; }
QPushButton[icon="menu"] { min-width: 42px; max-width: 42px; padding: 0 10px 0 0; }
QPushButton[small="true"] { min-height: 24px; max-height: 24px; min-width: 26px; max-width: 26px; padding: 0; }
QPushButton:disabled, QComboBox:disabled {
  color: rgba(241, 236, 228, 0.4); background: rgba(38, 35, 32, 0.4); border-color: rgba(52, 48, 43, 0.4);
}
QPushButton[primary="true"]:disabled { background: rgba(216, 87, 60, 0.4); border-color: rgba(216, 87, 60, 0.4); }
QFrame#dropdownPanel { background: %4; border: 1px solid %5; border-radius: 10px; }
QFrame#dialogBox { background: %4; border: 1px solid %5; border-radius: 12px; }
QLabel#dialogHeading { font-size: 16px; }
QScrollArea#dialogScroll, QWidget#dialogBody { background: transparent; }
QLabel[fieldLabel="true"] { font-size: 12px; color: %8; }
QLineEdit, QAbstractSpinBox { background: %6; border: 1px solid %5; border-radius: 7px; padding: 0 8px; color: %1; min-height: 30px; }
QLineEdit[dialogField="true"] { min-height: 32px; max-height: 32px; font-size: 14px; }
QLineEdit[invalid="true"] { border-color: %7; }
QLabel[error="true"] { color: %7; }
QPushButton[segment] { min-height: 28px; max-height: 28px; border-radius: 0; }
QPushButton[segment="first"] { border-top-left-radius: 7px; border-bottom-left-radius: 7px; }
QPushButton[segment="last"] { border-top-right-radius: 7px; border-bottom-right-radius: 7px; }
QPushButton[segment="only"] { border-radius: 7px; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid %8; border-radius: 3px; background: %6; }
QCheckBox::indicator:checked { background: %13; border-color: %13; }
QScrollBar:vertical { background: %3; width: 10px; margin: 0; }
QScrollBar:horizontal { background: %3; height: 10px; margin: 0; }
QScrollBar::handle { background: %5; border-radius: 4px; min-height: 24px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QScrollArea#selectionPanel { background: %4; border-top: 1px solid %5; }
QWidget#panelBody { background: %4; }
QLabel[panelHeading="true"] { margin-top: 10px; margin-bottom: 6px; }
QFrame#ornamentBox { border-left: 3px solid %15; background: rgba(180, 140, 255, 0.06); border-radius: 4px;
  margin: 8px 0; }
QPushButton[finger] { min-width: 32px; max-width: 32px; padding: 0; font-weight: 600; }
QListView#issueView { background: transparent; border: none; }
QFrame#rollTools, QFrame#transportBar { background: %4; }
QFrame#rollTools { border-bottom: 1px solid %5; }
QFrame#transportBar { border-top: 1px solid %5; }
QDialog { background: %4; }
QPlainTextEdit { background: %3; border: 1px solid %5; color: %1; }
QToolTip { background: %6; border: 1px solid %5; color: %1; padding: 4px; }
QMenu { background: %4; border: 1px solid %5; }
QMenu::item:disabled { color: %14; }
QComboBox QAbstractItemView { background: %4; border: 1px solid %5; }
)")
               .arg(c(kText))
               .arg(kTextPx)
               .arg(c(kBg))
               .arg(c(kSurface))
               .arg(c(kBorder))
               .arg(c(kSurface2))
               .arg(c(kError))
               .arg(c(kMuted))
               .arg(kCreditPx)
               .arg(kControlHeight)
               .arg(kControlPadding)
               .arg(kControlRadius)
               .arg(c(kAccent))
               .arg(c(kDisabledText))
               .arg(c(render::kOrnament))
               .arg(kMessagePaddingV)
               .arg(kMessagePaddingH) +
           fingerRules();
}

// Works on a copy of the font, so only the size changes. With a line spacing of 16 the result is
// 16 + 2 * 6 + 1 = 29 pixels, the same padding and 1px bottom border that the sheet gives
// #messageLine.
int messageLineHeight(const QFont& font) {
    QFont text = font;
    text.setPixelSize(kTextPx);
    return QFontMetrics(text).lineSpacing() + 2 * kMessagePaddingV + 1;  // and the border below
}

// Sets each role for all three groups, so no colour of the desktop's own theme shows through in a
// role listed here.
QPalette palette() {
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // The one choice of text colour per group; window, field, button and highlighted text all
        // follow it.
        const QColor& text = disabled ? kDisabledText : kText;
        p.setColor(group, QPalette::Window, kSurface);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, kSurface2);
        p.setColor(group, QPalette::AlternateBase, kSurface);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, disabled ? kDisabledText : kMuted);
        p.setColor(group, QPalette::Button, kSurface2);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, QColor(Qt::white));
        p.setColor(group, QPalette::ToolTipBase, kSurface2);
        // Tooltip text stays at full strength in the disabled group too, unlike the other text
        // roles.
        p.setColor(group, QPalette::ToolTipText, kText);
        // A selection in a disabled widget falls back to the background colour, so it does not
        // look active.
        p.setColor(group, QPalette::Highlight, disabled ? kBg : kSelection);
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::Link, kLink);
        p.setColor(group, QPalette::LinkVisited, kLinkVisited);
        // The bevels and frames Qt's style draws, from light to dark.
        p.setColor(group, QPalette::Light, kBorder.lighter(150));
        // lighter(120) is 20% brighter than the border and lighter(150) is 50% brighter, which
        // keeps Midlight between Light and Mid.
        p.setColor(group, QPalette::Midlight, kBorder.lighter(120));
        p.setColor(group, QPalette::Mid, kBorder);
        p.setColor(group, QPalette::Dark, kBg);
        p.setColor(group, QPalette::Shadow, QColor(Qt::black));
    }
    return p;
}

// The larger luminance goes on top, so the order of the two colours does not matter.
double contrastRatio(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve for a channel from 0 to 1: linear near black, a power above that.
        // A channel of 0.5 becomes about 0.214.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    double la = luminance(a), lb = luminance(b);
    // The 0.05 on both sides keeps the division defined for black. A grey with channels of 0.5 on
    // black gives about 0.264 / 0.05 = 5.3.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Needs a constructed QApplication, and reaches widgets made before the call as well as later
// ones.
void applyLook(QApplication& application) {
    // Fusion paints from the palette on every platform, where a native style may keep the system's
    // own colours.
    QApplication::setStyle("Fusion");
    // Starts from the current application font, so the family stays the platform's and only the
    // size is set.
    QFont font = QApplication::font();
    font.setPixelSize(kTextPx);
    QApplication::setFont(font);
    QApplication::setPalette(palette());
    application.setStyleSheet(styleSheet());
}

}  // namespace plivora::app::style
