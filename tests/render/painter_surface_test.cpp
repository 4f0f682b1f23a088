// The engraving on a real painter: every symbol it uses is in the music font,
// and a code point the font lacks is reported and left out.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/notation/notation_fixture.h"
#include "engrave/glyphs.h"
#include "engrave/render_score.h"
#include "render/painter_surface.h"

namespace plivora::render {
namespace {

namespace g = plivora::glyph;
using namespace plivora::testing;

// The surface collects the code points the font lacks, so one check for an empty set covers both
// the glyphs drawn singly and a real engraving.
TEST(PainterSurface, EngravesWithGlyphsTheMusicFontHas) {
    QImage image(1600, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterSurface surface(painter, &scoreFonts());
    std::u32string used = {g::kGClef,        g::kFClef,       g::kWholeHead,  g::kHalfHead,      g::kBlackHead,
                           g::kDot,          g::kParenLeft,   g::kParenRight, g::kSharp,         g::kFlat,
                           g::kNatural,      g::kDoubleSharp, g::kDoubleFlat, g::kStaccatoAbove, g::kStaccatoBelow,
                           g::kAccentAbove,  g::kAccentBelow, g::kDynamicP,   g::kDynamicM,      g::kDynamicF,
                           g::kQuarterNoteUp};
    for (char32_t c : g::kRests) used += c;
    for (char32_t c : g::kFlagsUp) used += c;
    for (char32_t c : g::kFlagsDown) used += c;
    for (char32_t d = 0; d < 10; ++d) used += g::kTimeDigit0 + d;
    // Tuplet digits are taken from 2 to 9 only, while the time digits above start at 0.
    for (char32_t d = 2; d < 10; ++d) used += g::kTupletDigit0 + d;
    // All land on the same spot, since only the report of missing glyphs matters here, not the
    // picture.
    for (char32_t c : used) surface.text({10, 100}, g::text(c), {FontRole::Music, 48, 400}, TextAlign::Left);
    // A short chord with staccato and accent sends the engraver's own choice of symbols through
    // the same surface.
    NotationInput accented = event(1, Hand::R, 0, kQ / 2, {61, 64});
    accented.articulations = {Articulation::Staccato, Articulation::Accent};
    renderScore(surface, notate({accented, event(2, Hand::L, 0, 3 * kQ, {43})}), {0, 0, 1600, 300}, {});
    EXPECT_TRUE(surface.missingGlyphs().empty());

    // Must follow the check for an empty set, because the set accumulates; equality shows that
    // this code point and no other was reported.
    surface.text({10, 100}, g::text(0xF8FF), {FontRole::Music, 48, 400}, TextAlign::Left);
    EXPECT_EQ(surface.missingGlyphs(), std::set<char32_t>{0xF8FF});
}

}  // namespace
}  // namespace plivora::render
