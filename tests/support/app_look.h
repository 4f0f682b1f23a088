#pragma once

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>

#include "app/shell/style.h"

namespace plivora::testing {

// The whole application in the editor's look for one test, as it was after.
class AppLook {
public:
    AppLook()
        : styleName_(QApplication::style()->name()),
          sheet_(qApp->styleSheet()),
          palette_(QApplication::palette()),
          font_(QApplication::font()) {
        app::style::applyLook(*qApp);
    }
    ~AppLook() {
        qApp->setStyleSheet(sheet_);
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
        QApplication::setStyle(styleName_);
    }
    AppLook(const AppLook&) = delete;
    AppLook& operator=(const AppLook&) = delete;

private:
    QString styleName_;
    QString sheet_;
    QPalette palette_;
    QFont font_;
};

}  // namespace plivora::testing
