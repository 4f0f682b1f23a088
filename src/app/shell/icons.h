#pragma once

#include <QIcon>
#include <QString>

namespace plivora::app {

// The desktop's icon for a standard command, by its freedesktop name, or the
// bundled drawing of the same name when the icon theme has none.
inline QIcon themedIcon(const char* name) {
    return QIcon::fromTheme(QString::fromLatin1(name), QIcon(QString(":/icons/%1.svg").arg(QLatin1String(name))));
}

}  // namespace plivora::app
