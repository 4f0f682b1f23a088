#pragma once

#include <QString>

#include "render/music_font.h"

namespace plivora::render {

// The fonts of the engraving, registered once with the application's font
// database: the music font and the serif that prints titles, labels and
// numbers the same on every machine. Needs a QGuiApplication.
struct ScoreFonts {
    MusicFont music;
    QString musicFamily;
    QString serifFamily;
};

// Throws plivora::Error("no-music-font") when a font resource is unreadable.
const ScoreFonts& scoreFonts();

}  // namespace plivora::render
