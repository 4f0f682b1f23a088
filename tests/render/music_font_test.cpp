#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "render/music_font.h"

namespace plivora::render {
namespace {

TEST(MusicFont, LoadsBravuraFromTheResources) {
    MusicFont font = MusicFont::load();
    EXPECT_EQ(font.familyName(), "Bravura");
    EXPECT_GT(font.data().size(), 100000);
    EXPECT_TRUE(MusicFont::licenseText().contains("SIL OPEN FONT LICENSE Version 1.1"));
}

TEST(MusicFont, HasTheSmuflGlyphsTheScoreNeeds) {
    MusicFont font = MusicFont::load();
    // clefs, noteheads, flags, rests, accidentals, dynamics, accordion registers and bellows
    const char32_t needed[] = {0xE050, 0xE062, 0xE0A2, 0xE0A3, 0xE0A4, 0xE240, 0xE241, 0xE4E3, 0xE4E4, 0xE4E5,
                               0xE260, 0xE261, 0xE262, 0xE520, 0xE52C, 0xE8A0, 0xE8A1, 0xE8A2, 0xE8A8, 0xE8A9};
    for (char32_t cp : needed) {
        EXPECT_TRUE(font.supports(cp)) << std::hex << static_cast<unsigned>(cp);
        EXPECT_TRUE(font.glyphIndex(cp).has_value()) << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(MusicFont, NeverBorrowsAMissingGlyph) {
    MusicFont font = MusicFont::load();
    // A CJK ideograph is in the system fonts' reach but not in the music font.
    const char32_t missing = 0x4E2D;
    EXPECT_FALSE(font.supports(missing));
    EXPECT_FALSE(font.glyphIndex(missing).has_value());

    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    EXPECT_FALSE(font.drawGlyph(painter, QPointF(8, 48), missing, 40));
    EXPECT_TRUE(font.drawGlyph(painter, QPointF(8, 48), 0xE0A4, 40));  // a black notehead
    painter.end();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);  // the notehead was drawn
}

}  // namespace
}  // namespace plivora::render
