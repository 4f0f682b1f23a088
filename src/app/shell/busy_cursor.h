#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace plivora::app {

// The busy cursor for as long as it lives: long work on the interface thread
// (opening, arranging, exporting) shows it, and it goes when the work ends,
// by a throw as well. Nested ones keep it until the outermost ends.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace plivora::app
