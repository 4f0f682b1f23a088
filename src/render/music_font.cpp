/*
 * Reads the music font from the program's resources and keeps one parsed copy at a fixed size,
 * which serves the lookups and is the source for other sizes. Drawing goes from code point to
 * glyph index to a one-glyph run, so no text layout takes part and no other font can step in.
 */
#include "render/music_font.h"

#include <QFile>
#include <QGlyphRun>
#include <QPainter>
#include <QVector>

#include "base/error.h"

namespace plivora::render {

namespace {

constexpr const char* kFontResource = ":/fonts/Bravura.otf";
constexpr const char* kLicenseResource = ":/fonts/Bravura-OFL.txt";
constexpr qreal kProbeSize = 64;

QString stringOf(char32_t codePoint) {
    char32_t buffer[1] = {codePoint};
    return QString::fromUcs4(buffer, 1);
}

}  // namespace

MusicFont::MusicFont(QByteArray data, QRawFont probe, QString family)
    : data_(std::move(data)), probe_(std::move(probe)), family_(std::move(family)) {}

MusicFont MusicFont::load() {
    QFile file(kFontResource);
    if (!file.open(QIODevice::ReadOnly)) throw Error("no-music-font", "the music font is missing from the program");
    QByteArray data = file.readAll();
    QRawFont probe(data, kProbeSize, QFont::PreferNoHinting);
    if (!probe.isValid()) throw Error("no-music-font", "the music font could not be read");
    // Taken before the return statement moves the probe away.
    QString family = probe.familyName();
    return MusicFont(std::move(data), std::move(probe), std::move(family));
}

QRawFont MusicFont::rawFont(qreal pixelSize) const {
    // Resizing a copy reuses the parsed font instead of reading the data again.
    QRawFont font = probe_;
    // QRawFont shares its data between copies and detaches on change, so probe_ keeps its own
    // size.
    font.setPixelSize(pixelSize);
    return font;
}

bool MusicFont::supports(char32_t codePoint) const { return probe_.supportsCharacter(static_cast<uint>(codePoint)); }

std::optional<quint32> MusicFont::glyphIndex(char32_t codePoint) const {
    if (!supports(codePoint)) return std::nullopt;
    QList<quint32> glyphs = probe_.glyphIndexesForString(stringOf(codePoint));
    // Index 0 is the font's "missing glyph" box, so it counts as no glyph, as does anything but
    // exactly one index for the one code point.
    if (glyphs.size() != 1 || glyphs.front() == 0) return std::nullopt;
    return glyphs.front();
}

bool MusicFont::drawGlyph(QPainter& painter, QPointF origin, char32_t codePoint, qreal pixelSize) const {
    auto glyph = glyphIndex(codePoint);
    if (!glyph) return false;
    QGlyphRun run;
    run.setRawFont(rawFont(pixelSize));
    run.setGlyphIndexes({*glyph});
    // Relative to the origin given to drawGlyphRun, which paints in the painter's current pen
    // colour.
    run.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(origin, run);
    return true;
}

QString MusicFont::licenseText() {
    QFile file(kLicenseResource);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace plivora::render
