// Where the engraving puts heads, accidentals, beams and marks, read from a
// recording surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "core/engrave/engrave_fixture.h"
#include "engrave/glyphs.h"

namespace plivora {
namespace {

using namespace plivora::testing;
namespace g = plivora::glyph;

// Builds a right-hand quarter whose pitch is the sounding one and whose alter fixes the spelling.
// So 61 with alter 1 is C#4, and 62 with alter 2 is C##4, which sits on C's staff step and not on
// D's.
NotationInput spelled(int id, Tick tick, int pitch, int alter) {
    NotationInput e = event(id, Hand::R, tick, kQ, {pitch});
    e.alter = alter;
    return e;
}

// Each limit is tried with the other dimension generous, so a failure points to one of them: width
// 119 is refused and 120 accepted, height 56 refused and 58 accepted.
TEST(RenderScore, DrawsNothingOnTooSmallAnArea) {
    Notation n = notate(rightHand({{0, kQ, 60}}));
    struct Case {
        ScoreRect rect;
        bool draws;
    };
    for (Case c : {Case{{0, 0, 119, 600}, false}, Case{{0, 0, 3000, 56}, false}, Case{{0, 0, 120, 600}, true},
                   Case{{0, 0, 3000, 58}, true}}) {
        RecordingSurface s;
        RenderOptions options;
        renderScore(s, n, c.rect, options);
        EXPECT_EQ(!s.calls.empty(), c.draws) << c.rect.width << "x" << c.rect.height;
    }
}

TEST(RenderScore, WithoutTheMusicFontDrawsOnlyLinesBarlinesAndNumbers) {
    NotationExtras extras;
    // The dynamic and the bellows mark give the renderer something to leave out besides clefs and
    // heads.
    extras.dynamics = {{0, "f", std::nullopt}};
    extras.bellows = {{0, BellowsDirection::Push}};
    Notation n = notate(rightHand({{0, kQ, 60}, {3840, kQ, 64}}), {{0, 4, 4}}, {{0, 0}}, extras);
    Engraved without = engraveStrip(n, {}, false);
    // Any text that does get drawn must use the bar number font, so a glyph that slips through
    // without the music font fails here with its text in the message.
    for (const Drawn& d : without.surface.calls) {
        if (d.kind == Drawn::Kind::Text) {
            EXPECT_EQ(d.style.font, FontRole::BarNumber) << d.text;
        }
    }
    EXPECT_TRUE(without.surface.of(Drawn::Kind::Polyline).size() >= 10);  // the two staves, header included
    // The same notation with the font present must show its clef and both heads. Without this
    // half, a notation that came out empty could pass the loop above.
    Engraved with = engraveStrip(n);
    EXPECT_EQ(with.surface.glyphs(g::kGClef).size(), 1u);
    EXPECT_EQ(with.surface.glyphs(g::kBlackHead).size(), 2u);
}

// Steps count staff positions, with C4 at 28. In C4 D4 the upper head (29) moves right; in B4 C5
// the lower head (34) moves left. In C4 D4 E4 moving the middle head alone settles both seconds,
// so 28 and 30 stay in the column.
TEST(RenderScore, DisplacesTheUpperOrLowerHeadOfASecond) {
    struct Case {
        std::vector<int> pitches;
        std::vector<int> displacedSteps;
        double direction;
    };
    for (const Case& c : {Case{{60, 62}, {29}, 1}, Case{{71, 72}, {34}, -1}, Case{{60, 62, 64}, {29}, 1}}) {
        Engraved e = engraveStrip(notate({event(1, Hand::R, 0, kQ, c.pitches)}));
        auto heads = e.surface.glyphs(g::kBlackHead);
        ASSERT_EQ(heads.size(), c.pitches.size());
        for (Point head : heads) {
            int step = e.stepAt(Hand::R, head.y);
            bool displaced = std::count(c.displacedSteps.begin(), c.displacedSteps.end(), step) > 0;
            // An undisplaced head has its left edge 0.65 spaces left of the tick's x, which
            // centres a head 1.3 spaces wide. A displaced head is 1.2 spaces to one side, slightly
            // less than its width, so the two heads still touch.
            double expected = e.x(0) - 0.65 * e.sp + (displaced ? c.direction * 1.2 * e.sp : 0);
            EXPECT_NEAR(head.x, expected, 1e-9) << "step " << step;
        }
    }
}

TEST(RenderScore, ALowerVoiceStandsAsideFromASecondAboveIt) {
    // C5 held for a half under D5 quarters: two voices; the lower voice's head
    // moves right of the upper one's at the same tick, or stays when they
    // are further apart.
    struct Case {
        int held;
        double shift;  // in head widths
    };
    // D5 is step 36. Held C5 (35) is a second below it and shifts by a whole head width; held G4
    // (32) is four steps below and stays in the column.
    for (const Case& c : {Case{72, 1}, Case{67, 0}}) {
        Engraved e = engraveStrip(notate(rightHand({{0, kQ, 74}, {0, 2 * kQ, c.held}, {kQ, kQ, 74}})));
        auto heads = e.surface.glyphs(g::kBlackHead);
        // Both D5 quarters lie on the same step, so the x limit of half a quarter picks the one at
        // tick 0. If no head matches, -1 is returned, which puts the measured shift far off and
        // fails the comparison.
        auto at = [&](int step) {
            for (Point head : heads)
                if (e.stepAt(Hand::R, head.y) == step && head.x < e.x(kQ / 2)) return head.x;
            return -1.0;
        };
        auto halves = e.surface.glyphs(g::kHalfHead);
        ASSERT_EQ(halves.size(), 1u) << c.held;
        EXPECT_NEAR(halves.front().x - at(36), c.shift * g::kHeadWidth * e.sp, 1e-9) << c.held;
    }
}

TEST(RenderScore, ASlurAndAHintStandByTheirNotesWhereALowerVoiceStandsAside) {
    // The held C5 of the lower voice stands right of the D5 above it; a slur
    // from it starts at its head, not at the column's.
    NotationExtras extras;
    // The slur runs from the held C5, second in the list, to the D5 a quarter later.
    extras.slurs = {{2, 3}};
    Engraved slurred =
        engraveStrip(notate(rightHand({{0, kQ, 74}, {0, 2 * kQ, 72}, {kQ, kQ, 74}}), {{0, 4, 4}}, {{0, 0}}, extras));
    const auto halves = slurred.surface.glyphs(g::kHalfHead);
    ASSERT_EQ(halves.size(), 1u);
    const auto slurs = slurred.surface.of(Drawn::Kind::Path);
    ASSERT_EQ(slurs.size(), 1u);
    // The path's first point must lie right of the middle of the shifted half head. A slur that
    // started from the column's own position would begin about a head width further left and fail.
    EXPECT_GT(slurs[0]->path.front().to.x, halves.front().x + g::kHeadWidth / 2 * slurred.sp);

    // A hint beside a rolled chord with a sharp stands left of the sharp and
    // the arpeggio sign.
    extras = {};
    // The hint is on G5, above the whole chord, and at the same tick as the roll's first note, so
    // it has to clear everything drawn to the left of that column.
    extras.hints = {{Hand::R, 0, 79, std::nullopt}};
    Engraved hinted = engraveStrip(
        notate({spelled(1, 0, 61, 1), spelled(2, 60, 64, 0), spelled(3, 120, 67, 0), spelled(4, 180, 72, 0)},
               {{0, 4, 4}}, {{0, 0}}, extras));
    const auto parens = hinted.surface.glyphs(g::kParenRight);
    const auto sharps = hinted.surface.glyphs(g::kSharp);
    ASSERT_EQ(parens.size(), 1u);
    ASSERT_EQ(sharps.size(), 1u);
    // Starts at the sharp and moves left with every point of a long polyline. If no wave was
    // drawn, the value stays equal to the sharp's x and the strict comparison below fails.
    double wave = sharps.front().x;
    for (const Drawn* d : hinted.surface.of(Drawn::Kind::Polyline))
        if (d->points.size() > 4)
            for (Point p : d->points) wave = std::min(wave, p.x);
    EXPECT_LT(wave, sharps.front().x);
    // Half a space is added to the closing parenthesis's left edge, so its body has to clear the
    // wave as well, not just its starting point.
    EXPECT_LT(parens.front().x + 0.5 * hinted.sp, wave);
}

// Signs too close vertically must take separate columns, counted leftwards from the heads. G#4,
// Eb4 and C#4 are two steps apart each and take columns 0, 1 and 2, while two sharps an octave
// apart share column 0.
TEST(RenderScore, StacksAccidentalsInColumnsFromTheTop) {
    struct Case {
        std::vector<NotationInput> chord;
        std::vector<int> columnsFromTop;
    };
    std::vector<Case> cases = {
        {{spelled(1, 0, 61, 1), spelled(2, 0, 63, -1), spelled(3, 0, 68, 1)}, {0, 1, 2}},  // C#4 Eb4 G#4
        {{spelled(1, 0, 61, 1), spelled(2, 0, 73, 1)}, {0, 0}},                            // C#4 C#5: 7 steps apart
    };
    for (const Case& c : cases) {
        Engraved e = engraveStrip(notate(c.chord));
        std::vector<Point> signs = e.surface.glyphs(g::kSharp);
        const std::vector<Point> flats = e.surface.glyphs(g::kFlat);
        signs.insert(signs.end(), flats.begin(), flats.end());
        // y grows downwards, so ascending order lists the signs from the top, matching the order
        // of columnsFromTop. Sharps and flats were gathered separately and need this merge.
        std::sort(signs.begin(), signs.end(), [](Point a, Point b) { return a.y < b.y; });
        ASSERT_EQ(signs.size(), c.columnsFromTop.size());
        for (std::size_t i = 0; i < signs.size(); ++i) {
            bool flat = std::find(flats.begin(), flats.end(), signs[i]) != flats.end();
            double width = flat ? 0.812 : 0.976;
            // A sign's right edge stands 0.25 spaces left of the head, and each further column
            // adds 1.1. So G#4 begins 0.65 + 0.25 + 0.976 = 1.876 spaces left of the tick's x, and
            // Eb4 in column 1 begins 0.65 + 0.25 + 0.812 + 1.1 = 2.812 spaces left.
            double expected = e.x(0) - 0.65 * e.sp - (0.25 + width) * e.sp - c.columnsFromTop[i] * 1.1 * e.sp;
            EXPECT_NEAR(signs[i].x, expected, 1e-9) << i;
        }
    }
}

TEST(RenderScore, DrawsARolledChordsWaveLeftOfItsAccidentalsAlongTheChord) {
    // C#4 E4 G4 C5 struck upwards a sixty-fourth apart.
    std::vector<NotationInput> chord = {spelled(1, 0, 61, 1), spelled(2, 60, 64, 0), spelled(3, 120, 67, 0),
                                        spelled(4, 180, 72, 0)};
    Engraved e = engraveStrip(notate(chord));
    const std::vector<Point> sharps = e.surface.glyphs(g::kSharp);
    ASSERT_EQ(sharps.size(), 1u);
    std::vector<const Drawn*> waves;
    // The wave is told apart from staff lines and other short strokes by its number of points;
    // more than four means a wave.
    for (const Drawn* d : e.surface.of(Drawn::Kind::Polyline))
        if (d->points.size() > 4) waves.push_back(d);
    ASSERT_EQ(waves.size(), 1u);
    const auto [left, right] = std::minmax_element(waves[0]->points.begin(), waves[0]->points.end(),
                                                   [](Point a, Point b) { return a.x < b.x; });
    const auto [top, bottom] = std::minmax_element(waves[0]->points.begin(), waves[0]->points.end(),
                                                   [](Point a, Point b) { return a.y < b.y; });
    // The whole wave must lie left of the sharp, yet begin within two spaces of it, so it neither
    // collides with the accidental nor drifts away from the chord.
    EXPECT_LT(right->x, sharps[0].x);
    EXPECT_GT(left->x, sharps[0].x - 2 * e.sp);
    // From below the lowest head to above the highest.
    EXPECT_GT(bottom->y, e.y(Hand::R, 28));  // C#4
    EXPECT_LT(top->y, e.y(Hand::R, 35));     // C5
}

TEST(RenderScore, DrawsADoubleSharpByItsOwnWidth) {
    Engraved e = engraveStrip(notate({spelled(1, 0, 62, 2)}));  // C##4
    auto signs = e.surface.glyphs(g::kDoubleSharp);
    ASSERT_EQ(signs.size(), 1u);
    // The 1.35 is the usual 0.25 gap plus a width of 1.1 spaces. Placed by a plain sharp's 0.976,
    // the sign would stand at 1.226 and run into the head's gap.
    EXPECT_NEAR(signs[0].x, e.x(0) - 0.65 * e.sp - 1.35 * e.sp, 1e-9);
    EXPECT_EQ(e.stepAt(Hand::R, signs[0].y), 28);
}

// The beams of a group, each as [left, right] at its level (0 primary).
struct BeamBar {
    int level;
    double left, right;
};

// Beams are recognised by their thickness of exactly half a space, and levels lie 0.75 spaces
// apart downwards from beamY, the top of the primary beam. The result is sorted by level and then
// from left to right, so index 0 is the primary beam and the secondary ones follow.
std::vector<BeamBar> beamBars(const Engraved& e, double beamY) {
    std::vector<BeamBar> bars;
    for (const Drawn* d : e.surface.of(Drawn::Kind::Rect))
        if (std::abs(d->rect.height - 0.5 * e.sp) < 1e-9)
            bars.push_back({static_cast<int>(std::lround((d->rect.y - beamY) / (0.75 * e.sp))), d->rect.x,
                            d->rect.x + d->rect.width});
    std::sort(bars.begin(), bars.end(),
              [](auto& a, auto& b) { return std::tie(a.level, a.left) < std::tie(b.level, b.left); });
    return bars;
}

TEST(RenderScore, BeamsSecondaryLevelsWithBarsAndHooks) {
    struct Case {
        std::vector<SegSpec> group;
        std::vector<std::pair<int, int>> secondary;  // stems joined at level 1; {i, i} is a hook right of stem i
    };
    const std::vector<int> g4{32};
    // In the first group a lone sixteenth stands between two eighths and has no neighbour to share
    // a second beam with, so it gets a hook. In the second, two sixteenths come together and share
    // one bar between stems 0 and 1.
    std::vector<Case> cases = {
        {{{0, 480, 0.5, g4, 1}, {480, 240, 0.25, g4, 1}, {720, 480, 0.5, g4, 1}}, {{1, 1}}},
        {{{0, 240, 0.25, g4, 1}, {240, 240, 0.25, g4, 1}, {480, 480, 0.5, g4, 1}}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        Engraved e = engraveStrip(handMade(c.group));
        auto stem = [&](std::size_t i) { return e.x(static_cast<double>(c.group[i].tick)) + 0.6 * e.sp; };
        // These stems go up from G4 (step 32) for 3.5 spaces, and the primary beam's top edge lies
        // at their end.
        double beamY = e.y(Hand::R, 32) - 3.5 * e.sp;
        auto bars = beamBars(e, beamY);
        ASSERT_EQ(bars.size(), 1 + c.secondary.size());
        EXPECT_EQ(bars[0].level, 0);
        EXPECT_NEAR(bars[0].left, stem(0) - 0.05 * e.sp, 1e-9);
        EXPECT_NEAR(bars[0].right, stem(2) + 0.05 * e.sp, 1e-9);
        for (std::size_t k = 0; k < c.secondary.size(); ++k) {
            auto [from, to] = c.secondary[k];
            EXPECT_EQ(bars[k + 1].level, 1);
            EXPECT_NEAR(bars[k + 1].left, stem(from) - 0.05 * e.sp, 1e-9);
            // A joined bar runs 0.05 spaces past the stem at either end. A hook ends 1.1 spaces
            // right of its own stem, so with the overlap on the left it measures 1.15 spaces.
            double right = from == to ? stem(from) + 1.1 * e.sp : stem(to) + 0.05 * e.sp;
            EXPECT_NEAR(bars[k + 1].right, right, 1e-9);
        }
    }
}

TEST(RenderScore, AZeroLengthCrescendoIsStillOneSpaceLong) {
    NotationExtras extras;
    extras.dynamics = {{960, "cresc", Tick{960}}};
    Engraved e = engraveStrip(notate(rightHand({{0, 4 * kQ, 60}}), {{0, 4, 4}}, {{0, 0}}, extras));
    auto lines = e.surface.of(Drawn::Kind::Polyline);
    // Keeps just the polyline points from the crescendo's tick to two spaces beyond it, so the
    // ends of the staff lines, which lie elsewhere, don't get counted.
    std::vector<Point> points;
    for (const Drawn* d : lines)
        for (Point p : d->points)
            if (p.x >= e.x(960) - 1e-9 && p.x <= e.x(960) + 2 * e.sp) points.push_back(p);
    ASSERT_EQ(points.size(), 4u);  // two strokes meeting at the apex
    double base = bottomLineY(e.place, e.sp, Hand::R) + e.place.dynamics * e.sp;
    Point apex{e.x(960), base - 0.3 * e.sp};
    // Both strokes must include the very same apex point, 0.3 spaces above the dynamics line. The
    // other two points must then lie one space to the right, although start and end tick are
    // equal.
    EXPECT_EQ(std::count(points.begin(), points.end(), apex), 2);
    for (Point p : points) {
        if (!(p == apex)) {
            EXPECT_NEAR(p.x, e.x(960) + e.sp, 1e-9);
        }
    }
}

TEST(RenderScore, AKeyChangeCancelsThenSignsAndMovesTheBarline) {
    // Three sharps, then one from bar 2.
    Notation n = notate(rightHand({{0, 4 * kQ, 66}, {3840, 4 * kQ, 66}}), {{0, 4, 4}}, {{0, 3}, {3840, 1}});
    Engraved e = engraveStrip(n);
    // The barline normally stands 2.1 spaces before the bar's first note. Two naturals and one
    // sharp take 1.05 spaces each and the change adds one more, so here it stands 2.1 + 3.15 + 1 =
    // 6.25 spaces before it.
    double barX = e.x(3840) - (2.1 + 3 * 1.05 + 1) * e.sp;
    auto bars = e.surface.of(Drawn::Kind::Rect);
    EXPECT_TRUE(std::any_of(bars.begin(), bars.end(), [&](const Drawn* d) {
        const double thin = kEngravingStyle.thinBarlineThickness * e.sp;
        return std::abs(d->rect.x - (barX - thin / 2)) < 1e-9 && std::abs(d->rect.width - thin) < 1e-9;
    }));
    // Each sign as its distance from the barline in spaces and its staff step.
    auto onRightStaffAfter = [&](char32_t code) {
        std::vector<std::pair<long, int>> out;
        for (Point p : e.surface.glyphs(code))
            if (p.x > e.musicLeft && p.y < bottomLineY(e.place, e.sp, Hand::R) + 3 * e.sp)
                out.push_back({std::lround((p.x - barX) / e.sp * 100), e.stepAt(Hand::R, p.y)});
        return out;
    };
    // The naturals cancel C# (step 35) and G# (39) at 0.45 and 1.50 spaces, and the remaining F#
    // (38) follows at 2.55, keeping the 1.05 spacing throughout.
    EXPECT_EQ(onRightStaffAfter(g::kNatural), (std::vector<std::pair<long, int>>{{45, 35}, {150, 39}}));
    EXPECT_EQ(onRightStaffAfter(g::kSharp), (std::vector<std::pair<long, int>>{{255, 38}}));
}

TEST(RenderScore, EndsAPrintedSystemWithADoubleBarOnlyAtTheRealEnd) {
    Notation n = notate(rightHand({{0, 4 * kQ, 60}, {3840, 4 * kQ, 64}}));
    ASSERT_EQ(n.bars.size(), 2u);
    struct Case {
        Tick until;
        bool doubleBar;
    };
    // The music lasts two bars of 3840 ticks. A system ending at 3840 stops in the middle of it
    // and gets a single line; one ending at 7680 reaches the end and gets the double bar.
    for (Case c : {Case{3840, false}, Case{7680, true}}) {
        RecordingSurface s;
        RenderOptions options;
        options.palette = PaletteName::Print;
        options.from = 0;
        options.until = c.until;
        // The staff space is 19 pixels, and the two functions must be inverses of each other: tick
        // to x, and x back to tick.
        options.layout = SystemLayout{
            19, 5.5, 6, 3, [](double t) { return 400 + t * 0.2; }, [](double x) { return (x - 400) / 0.2; }};
        renderScore(s, n, {200, 200, 2080, 500}, options);
        // The closing line stands 2.1 spaces before the position of the end tick: 400 + 768 - 39.9
        // = 1128.1 for the first case and 400 + 1536 - 39.9 = 1896.1 for the second.
        double finalX = 400 + static_cast<double>(c.until) * 0.2 - 2.1 * 19;
        auto rects = s.of(Drawn::Kind::Rect);
        auto has = [&](double left, double width) {
            return std::any_of(rects.begin(), rects.end(), [&](const Drawn* d) {
                return std::abs(d->rect.x - left) < 1e-9 && std::abs(d->rect.width - width) < 1e-9;
            });
        };
        const EngravingStyle& st = kEngravingStyle;
        const double thick = st.thickBarlineThickness * 19, thin = st.thinBarlineThickness * 19;
        // The thick line is inset from the closing position and the thin one stands to its left,
        // with barlineSeparation between them. A single barline is instead centred on the closing
        // position, so the three checks can't mistake one form for the other.
        const double thickLeft = finalX - st.finalBarlineInset * 19;
        EXPECT_EQ(has(thickLeft, thick), c.doubleBar) << c.until;
        EXPECT_EQ(has(thickLeft - st.barlineSeparation * 19 - thin, thin), c.doubleBar) << c.until;
        EXPECT_EQ(has(finalX - thin / 2, thin), !c.doubleBar) << c.until;
    }
}

// The new key begins at tick 3840, exactly where this system stops, so its two sharps are
// announced at the end of the line. The opening key has no signs and the notes need none, which
// leaves the courtesy signs as the sole source of sharps.
TEST(RenderScore, ACourtesyKeyStandsBeforeTheSystemsFinalBarline) {
    Notation n = notate(rightHand({{0, 4 * kQ, 60}, {3840, 4 * kQ, 64}}), {{0, 4, 4}}, {{0, 0}, {3840, 2}});
    RecordingSurface s;
    RenderOptions options;
    options.palette = PaletteName::Print;
    options.from = 0;
    options.until = 3840;
    options.layout =
        SystemLayout{19, 5.5, 6, 3, [](double t) { return 400 + t * 0.2; }, [](double x) { return (x - 400) / 0.2; }};
    renderScore(s, n, {200, 200, 2080, 500}, options);
    const double finalX = 400 + 3840 * 0.2 - 2.1 * 19;
    std::vector<Point> sharps = s.glyphs(glyph::kSharp);
    ASSERT_EQ(sharps.size(), 4u);  // two sharps on both staves
    // Adding 0.9 spaces covers most of the sign's width, so its body and not just its left edge
    // must stay before the barline.
    for (const Point& p : sharps) EXPECT_LT(p.x + 0.9 * 19, finalX);
    // One barline after the music: the final one, none of the key's own.
    int barlines = 0;
    for (const Drawn* d : s.of(Drawn::Kind::Rect))
        if (d->rect.x > 400 && std::abs(d->rect.width - kEngravingStyle.thinBarlineThickness * 19) < 1e-9) ++barlines;
    EXPECT_EQ(barlines, 1);
}

TEST(RenderScore, ReportsHeadsAsHitBoxesAndColoursTheSelection) {
    Notation n = notate({event(7, Hand::R, 0, kQ, {67}), event(8, Hand::R, kQ, kQ, {69})});
    // A leftover box with id 99 is put in first. The size of two expected later shows that
    // rendering replaces the list's contents and doesn't append to them.
    std::vector<HitBox> hits{{1, 1, 1, 1, 99}};
    RenderOptions options;
    options.hits = &hits;
    options.selected = {8};
    Engraved e = engraveStrip(n, options);
    ASSERT_EQ(hits.size(), 2u);
    // A hit box covers the head: its left edge is the glyph's, and it reaches 0.55 spaces above
    // and below the head's line or space, which gives 1.3 by 1.1 spaces.
    EXPECT_NEAR(hits[0].x, e.x(0) - 0.65 * e.sp, 1e-9);
    EXPECT_NEAR(hits[0].y, e.y(Hand::R, 32) - 0.55 * e.sp, 1e-9);
    EXPECT_NEAR(hits[0].w, 1.3 * e.sp, 1e-9);
    EXPECT_NEAR(hits[0].h, 1.1 * e.sp, 1e-9);
    EXPECT_EQ(hits[0].id, 7);
    EXPECT_EQ(hits[1].id, 8);
    for (const Drawn& d : e.surface.calls) {
        if (d.kind == Drawn::Kind::Text && d.text == g::text(g::kBlackHead)) {
            // Step 33 is A4, the note with id 8, so it alone takes the selection colour and the G4
            // keeps the palette's ink.
            EXPECT_EQ(d.colour, e.stepAt(Hand::R, d.points[0].y) == 33 ? kSelectedColour : kDarkPalette.ink);
        }
    }
}

TEST(RenderScore, DimsWhatThePlayheadHasPassedAndColoursSoundingFingers) {
    NotationInput first = event(1, Hand::R, 0, kQ, {67});
    NotationInput second = event(2, Hand::R, kQ, kQ, {69});
    second.finger = 3;
    RenderOptions options;
    // Ten ticks into the second note: the first has ended and the second is sounding, so one
    // picture shows both states.
    options.scroll.playhead = kQ + 10;
    Engraved e = engraveStrip(notate({first, second}), options);
    for (const Drawn& d : e.surface.calls) {
        if (d.kind != Drawn::Kind::Text || d.text != g::text(g::kBlackHead)) continue;
        bool isFirst = e.stepAt(Hand::R, d.points[0].y) == 32;
        EXPECT_EQ(d.alpha, isFirst ? 0.45 : 1.0);
        // Finger numbers count from 1 and the colour table from 0, so finger 3 takes entry 2.
        EXPECT_EQ(d.colour, isFirst ? kDarkPalette.ink : kFingerColours[2]);
    }
}

// Both triplets fill one quarter of 960 ticks. The first is three eighths of 320; the second is a
// quarter of 640 and an eighth of 320.
TEST(RenderScore, ATupletHasItsNumberBeyondItsBeamOrABracket) {
    // Beamed triplet eighths, then a quarter-and-eighth triplet (not beamed together).
    // Low in the staff, so stems go up and the numbers stand above.
    Notation n = notate(rightHand({{0, 320, 62}, {320, 320, 64}, {640, 320, 65}, {kQ, 640, 67}, {kQ + 640, 320, 65}}));
    Engraved e = engraveStrip(n);
    const auto numbers = e.surface.glyphs(g::kTupletDigit0 + 3);
    ASSERT_EQ(numbers.size(), 2u);
    // Over the middle of each group, above every stem of it.
    double lowestStemTop = 1e9;
    // Within the first beat, rectangles taller than two spaces are taken as stems, since a beam is
    // just half a space thick. The smallest y among them is the highest stem end, and the number
    // has to lie above that.
    for (const Drawn* d : e.surface.of(Drawn::Kind::Rect))
        if (d->rect.x > e.x(0) - e.sp && d->rect.x < e.x(kQ) && d->rect.height > 2 * e.sp)
            lowestStemTop = std::min(lowestStemTop, d->rect.y);
    // The number is centred between the first and last note of the group, ticks 0 and 640, and not
    // over the whole beat, which ends at 960.
    EXPECT_NEAR(numbers[0].x, (e.x(0) + e.x(640)) / 2, 1e-6);
    EXPECT_LT(numbers[0].y, lowestStemTop);
    EXPECT_NEAR(numbers[1].x, (e.x(kQ) + e.x(kQ + 640)) / 2, 1e-6);
    // Only the unbeamed tuplet has a bracket: two strokes beside its number.
    int bracketStrokes = 0;
    for (const Drawn* d : e.surface.of(Drawn::Kind::Polyline)) {
        const bool inSecondBeat = std::all_of(d->points.begin(), d->points.end(), [&](const Point& p) {
            return p.x > e.x(kQ) - 2 * e.sp && p.x < e.x(kQ + 640) + 2 * e.sp;
        });
        // Half a bracket is a stroke of three points, and the gap for the number splits the
        // bracket in two. Staff lines and other polylines are ruled out by their point count or by
        // reaching outside the beat.
        if (d->points.size() == 3 && inSecondBeat) ++bracketStrokes;
        EXPECT_FALSE(d->points.size() == 3 && d->points.front().x < e.x(kQ) - 2 * e.sp) << "no bracket on the beam";
    }
    EXPECT_EQ(bracketStrokes, 2);
}

TEST(EngravedSystem, IsEngravedOnceAndPaintedUnderAnyOverlay) {
    Notation n = notate({event(7, Hand::R, 0, kQ, {67}), event(8, Hand::R, kQ, kQ, {70})});
    EngraveOptions options;
    options.scale = kScale;
    const EngravedSystem system = engraveSystem(n, kStrip, options);
    // The heads' boxes are there without painting anything.
    ASSERT_EQ(system.hits.size(), 2u);
    EXPECT_EQ(system.hits[1].id, 8);
    // The lookup returns a pointer into the list it was given, so the address itself can be
    // compared. Five pixels left of the box misses, but a tolerance of 6 brings the same point
    // within reach.
    EXPECT_EQ(hitAt(system.hits, system.hits[1].x + 1, system.hits[1].y + 1), &system.hits[1]);
    EXPECT_EQ(hitAt(system.hits, system.hits[1].x - 5, system.hits[1].y + 1), nullptr);
    EXPECT_NE(hitAt(system.hits, system.hits[1].x - 5, system.hits[1].y + 1, 6), nullptr);

    RecordingSurface plain, live;
    paintSystem(plain, system);
    ScoreOverlay overlay;
    overlay.selected = {8};
    overlay.playhead = kQ + 10;
    // The drag moves note 8 by 30 pixels to the right and two staff steps up; two steps make one
    // staff space.
    overlay.ghost = GhostDrag{{8}, 30, 2};
    paintSystem(live, system, overlay);
    // The overlay adds the drag preview and the playhead after the engraving, and changes no position.
    ASSERT_EQ(live.calls.size(), plain.calls.size() + 2);
    int selected = 0, faded = 0;
    // Compares the two paintings call by call, which works because the overlay keeps the order of
    // the engraved items and appends its own two at the end.
    for (std::size_t i = 0; i < plain.calls.size(); ++i) {
        const Drawn &a = plain.calls[i], &b = live.calls[i];
        EXPECT_EQ(a.points, b.points) << i;
        EXPECT_EQ(std::tie(a.rect.x, a.rect.y, a.rect.width, a.rect.height),
                  std::tie(b.rect.x, b.rect.y, b.rect.width, b.rect.height))
            << i;
        EXPECT_EQ(a.alpha, 1.0);
        if (b.colour == kSelectedColour) ++selected;
        if (b.alpha == 0.45) ++faded;
    }
    EXPECT_EQ(selected, 2) << "the selected head and its accidental";
    EXPECT_GE(faded, 2) << "the first note's head and stem";
    // The drag preview comes first after the engraving and the playhead is painted last, on top of
    // everything.
    const Drawn& ghost = live.calls[plain.calls.size()];
    EXPECT_EQ(ghost.text, g::text(g::kBlackHead));
    EXPECT_EQ(ghost.alpha, 0.6);
    EXPECT_NEAR(ghost.points[0].x, system.hits[1].x + 30, 1e-9);
    // A head's y is the middle of its box, so the preview's y is that middle less one staff space.
    EXPECT_NEAR(ghost.points[0].y, system.hits[1].y + system.hits[1].h / 2 - system.space, 1e-9);
    const Drawn& playhead = live.calls.back();
    EXPECT_EQ(playhead.colour, kPlayheadColour);
    EXPECT_NEAR(playhead.rect.x + playhead.rect.width / 2, system.x(static_cast<double>(kQ + 10)), 1e-9);
}

}  // namespace
}  // namespace plivora

namespace plivora {
namespace {

using namespace plivora::testing;

// Zoomed far out the strip keeps its staff lines and barlines and shows each
// head as a small mark on the head's own line or space, which the mouse finds
// as it finds the head; no glyph or text stands in the music any more.
TEST(EngravedSystem, FarOutHeadsBecomeMarksAndTheMusicLosesItsGlyphs) {
    // The dynamic ensures there is text within the music at full size, so its absence when zoomed
    // out means something.
    NotationExtras extras;
    extras.dynamics = {{0, "f", std::nullopt}};
    // Eighths all through: an accidental, a head on ledger lines, a chord, both hands.
    constexpr Tick kE = kQ / 2;
    Notation n = notate(
        {event(1, Hand::R, 0, kE, {61}), event(2, Hand::R, kE, kE, {86}), event(3, Hand::R, 2 * kE, kE, {64, 67}),
         event(4, Hand::L, 0, kE, {43}), event(5, Hand::R, 8 * kE, kE, {72})},
        {{0, 4, 4}}, {{0, 0}}, extras);
    const double sp = staffSpaceFor(kStrip.height, kMaxStaffSpace, &n);
    // The scale at which an eighth has exactly the room the full engraving needs.
    const double edge = EngravingStyle{}.simplifiedBelowRoom * sp / kE;
    EngraveOptions full;
    full.scale = edge * 1.01;
    const EngravedSystem engraved = engraveSystem(n, kStrip, full);
    // Each note's heads, by their vertical centres (a pixel's tenth).
    auto centre = [](const HitBox& h) { return std::pair(h.id, std::lround(10 * (h.y + h.h / 2))); };
    std::set<std::pair<int, long>> heads;
    for (const HitBox& h : engraved.hits) heads.insert(centre(h));
    ASSERT_EQ(heads.size(), 6u) << "five notes, one of them a chord of two heads";

    for (double factor : {1.01, 0.99, 0.25}) {
        EngraveOptions options;
        options.scale = edge * factor;
        const EngravedSystem s = engraveSystem(n, kStrip, options);
        const bool simplified = factor < 1;
        bool textInMusic = false;
        // Text left of musicLeft belongs to the header and is left out of the count, whatever the
        // zoom.
        for (const EngravedItem& item : s.items)
            if (item.kind == EngravedItem::Kind::Text && item.points.front().x > s.musicLeft) textInMusic = true;
        EXPECT_EQ(textInMusic, !simplified) << factor;
        // Every head answers the mouse, centred where the engraved head is.
        std::set<std::pair<int, long>> found;
        for (const HitBox& h : s.hits) found.insert(centre(h));
        EXPECT_EQ(found, heads) << factor;
        if (!simplified) continue;
        // Each head's mark is tagged with its note, so it takes the selection's
        // and the sounding colour, and stops before the next note starts.
        for (const HitBox& h : s.hits) {
            // The mark must carry the note's tag and share the hit box's vertical middle. The tag
            // alone isn't enough, because both heads of the chord belong to the same note.
            auto mark = std::find_if(s.items.begin(), s.items.end(), [&](const EngravedItem& item) {
                return item.kind == EngravedItem::Kind::Rect && item.note && s.notes[*item.note].id == h.id &&
                       std::abs(item.rect.y + item.rect.height / 2 - (h.y + h.h / 2)) < 1e-9;
            });
            ASSERT_NE(mark, s.items.end()) << factor << " note " << h.id;
            const EngravedNote& note = s.notes[*mark->note];
            // A mark may be as wide as its note lasts in pixels. When that falls below
            // simplifiedHeadMinPixels, the minimum applies instead, so the mark stays visible at
            // any zoom.
            EXPECT_LE(mark->rect.width, std::max(EngravingStyle{}.simplifiedHeadMinPixels,
                                                 static_cast<double>(note.end - note.tick) * options.scale))
                << factor << " note " << h.id;
        }
    }
}

}  // namespace
}  // namespace plivora
