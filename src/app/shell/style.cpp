#include "app/shell/style.h"

namespace plivora::app::style {

QString styleSheet() {
    auto c = [](const QColor& color) { return color.name(); };
    return QString(R"(
QWidget { color: %1; font-size: %2px; }
QWidget#root, QMainWindow { background: %3; }
QFrame#toolbar { background: %4; border-bottom: 1px solid %5; }
QLabel#messageLine { background: %6; border-bottom: 1px solid %5; padding: 6px 12px; }
QLabel#messageLine[kind="error"] { color: %7; }
QLabel#emptyText, QLabel#creditLine { color: %8; }
QLabel#creditLine { font-size: %9px; }
QLabel#creditLine a { color: %8; }
QPushButton, QComboBox {
  min-height: %10px; max-height: %10px; padding: 0 %11px; border-radius: %12px;
  background: %6; border: 1px solid %5; color: %1;
}
QPushButton:hover, QComboBox:hover { border-color: %8; }
QPushButton[primary="true"] { background: %13; border-color: %13; color: white; }
QPushButton:checked { background: %1; color: %3; }
QDialog { background: %4; }
QPlainTextEdit { background: %3; border: 1px solid %5; color: %1; }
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
        .arg(c(kAccent));
}

}  // namespace plivora::app::style
