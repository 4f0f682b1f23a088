#pragma once

#include <QKeySequence>
#include <QList>

namespace plivora::app {

// The platform's keys for a standard command. Some desktops bind none for a
// few of them (Save As on a plain X11 session); those get the key most
// Linux applications use.
inline QList<QKeySequence> standardKeys(QKeySequence::StandardKey key) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty() && key == QKeySequence::SaveAs) keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
    return keys;
}

// "Ctrl+O" as the platform writes it, or nothing.
inline QString standardKeyText(QKeySequence::StandardKey key) {
    QList<QKeySequence> keys = standardKeys(key);
    return keys.isEmpty() ? QString() : keys.front().toString(QKeySequence::NativeText);
}

}  // namespace plivora::app
