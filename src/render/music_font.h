#pragma once

#include <optional>

#include <QByteArray>
#include <QPointF>
#include <QRawFont>
#include <QString>

class QPainter;

namespace plivora::render {

// The SMuFL music font (Bravura), loaded from the program's resources.
// Glyphs are drawn through QRawFont by glyph index, so a code point the font
// lacks is never borrowed from another font: it is reported and not drawn.
class MusicFont {
public:
    // Needs a QGuiApplication. Throws plivora::Error("no-music-font") when the
    // resource is missing or unreadable.
    static MusicFont load();

    QString familyName() const { return family_; }
    const QByteArray& data() const { return data_; }
    QRawFont rawFont(qreal pixelSize) const;

    bool supports(char32_t codePoint) const;
    // The glyph index of the code point in this font, or none.
    std::optional<quint32> glyphIndex(char32_t codePoint) const;
    // Draws the glyph with its origin (baseline left) at `origin`; false, and
    // nothing drawn, when the font has no such glyph.
    bool drawGlyph(QPainter& painter, QPointF origin, char32_t codePoint, qreal pixelSize) const;

    static QString licenseText();

private:
    MusicFont(QByteArray data, QRawFont probe, QString family);
    QByteArray data_;
    QRawFont probe_;  // at a fixed size, for glyph lookups
    QString family_;
};

}  // namespace plivora::render
