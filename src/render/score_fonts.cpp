/*
 * Registers the engraving's fonts from the application's resources on the first call of scoreFonts
 * and hands out the same set from then on.
 */
#include "render/score_fonts.h"

#include <QFile>
#include <QFontDatabase>

#include "base/error.h"

namespace plivora::render {

namespace {

QString registerFont(const char* resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw Error("no-music-font", std::string("the font ") + resource + " is missing");
    int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    // Qt returns a negative id for data it cannot use; the test for an empty list keeps front()
    // valid.
    if (id < 0 || families.isEmpty())
        throw Error("no-music-font", std::string("the font ") + resource + " is unreadable");
    return families.front();
}

ScoreFonts loadFonts() {
    MusicFont music = MusicFont::load();
    QString musicFamily = registerFont(":/fonts/Bravura.otf");
    QString serif = registerFont(":/fonts/EBGaramond12-Regular.otf");
    return {std::move(music), musicFamily, serif};
}

}  // namespace

// If loading throws, the static stays uninitialised and the next call tries again.
const ScoreFonts& scoreFonts() {
    // Registered once: the font database is the application's, not ours to fill twice.
    static const ScoreFonts fonts = loadFonts();
    return fonts;
}

}  // namespace plivora::render
