// The application's colours: every text role against the background it is
// drawn on, and the pixels of real pop-ups drawn with the application's look.
#include <gtest/gtest.h>

#include <map>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include "app/shell/style.h"
#include "support/app_look.h"

namespace plivora::app {
namespace {

using plivora::testing::AppLook;

// The background of an area is its most frequent colour; its text contrast is
// that of the pixel that stands out most from it.
double textContrast(const QImage& image, QRect area) {
    // Clipped so that no pixel outside the image is read. An area wholly outside leaves no pixels
    // to count, and the result is then 1, the lowest ratio there is.
    area &= image.rect();
    // The alpha bits are set to opaque in the key, so pixels that differ only in alpha count as
    // one colour.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    int most = 0;
    // Only a higher count replaces the background found so far, so on a tie the numerically
    // smaller colour stays.
    for (const auto& [rgb, n] : counts)
        if (n > most) {
            most = n;
            background = rgb;
        }
    // Smoothed glyph edges lie between text and background, and the maximum passes over them. With
    // 90 white pixels, 8 of #777777 and 2 black ones, white is the background, the grey gives
    // about 4.48, black gives 21, and 21 is returned.
    double best = 1;
    for (const auto& [rgb, n] : counts) best = std::max(best, style::contrastRatio(QColor(rgb), QColor(background)));
    return best;
}

TEST(Palette, EveryTextRoleReadsOnItsBackground) {
    const QPalette p = style::palette();
    struct Pair {
        QPalette::ColorRole text, background;
    };
    const Pair pairs[] = {
        {QPalette::WindowText, QPalette::Window},         {QPalette::Text, QPalette::Base},
        {QPalette::Text, QPalette::AlternateBase},        {QPalette::PlaceholderText, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},         {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::HighlightedText, QPalette::Highlight}, {QPalette::Link, QPalette::Base},
        {QPalette::LinkVisited, QPalette::Base},          {QPalette::Link, QPalette::Window},
        {QPalette::WindowText, QPalette::Base},           {QPalette::Text, QPalette::Window},
        {QPalette::BrightText, QPalette::Highlight},
    };
    // Thirteen pairs in three groups make 39 checks, and a failure names its group and roles by
    // number. Disabled text has to reach the same minimum as active text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const Pair& pair : pairs)
            EXPECT_GE(style::contrastRatio(p.color(group, pair.text), p.color(group, pair.background)),
                      style::kMinTextContrast)
                << "group " << group << ", text role " << pair.text << " on " << pair.background;
    // Disabled text looks different from the text that can be used.
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Active, QPalette::Text));
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::WindowText), p.color(QPalette::Active, QPalette::WindowText));
}

// Black on white gives (1 + 0.05) / (0 + 0.05) = 21, the largest ratio. The order of the two
// colours does not matter, and a colour against itself gives 1.
TEST(Palette, ContrastRatioFollowsTheLuminance) {
    EXPECT_NEAR(style::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(style::contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(style::contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(style::contrastRatio(QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)), 1.0, 1e-9);
}

TEST(Palette, AnOpenDropDownListReads) {
    AppLook look;
    QComboBox combo;
    combo.addItems({"Linke Hand: Standardbass", "Rechte Hand", "Beide Hände", "Überspringen"});
    combo.resize(240, 30);
    combo.show();
    combo.showPopup();
    // Lets the pop-up be laid out and painted before its rows are measured.
    QApplication::processEvents();
    QAbstractItemView* view = combo.view();
    ASSERT_TRUE(view->isVisible());
    // The list opens in a window of its own, so it is grabbed from the view; a picture of the
    // combo box would not contain it.
    const QImage image = view->viewport()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const qreal ratio = image.devicePixelRatio();
    for (int row = 0; row < combo.count(); ++row) {
        QRect r = view->visualRect(view->model()->index(row, 0));
        // visualRect() is in logical pixels, the image in device pixels. At a ratio of 2, a row at
        // y 30 with height 20 is read from y 60 with height 40. Rounding past the edge is
        // harmless, as textContrast() clips the area.
        QRect pixels(QPoint(int(r.left() * ratio), int(r.top() * ratio)), r.size() * ratio);
        EXPECT_GE(textContrast(image, pixels), style::kMinTextContrast) << "row " << row;
    }
    combo.hidePopup();
}

TEST(Palette, AContextMenuReadsWithItsDisabledEntries) {
    AppLook look;
    QLineEdit field("Ein Text");
    field.show();
    // The caller owns this menu. Declared after the field, it is destroyed before it.
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // popup() returns at once, while exec() would block here until the menu was closed.
    menu->popup(QPoint(20, 20));
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    const QImage image = menu->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    int disabled = 0, enabled = 0;
    for (QAction* action : menu->actions()) {
        // A separator has no text whose contrast could be measured.
        if (action->isSeparator()) continue;
        QRect r = menu->actionGeometry(action);
        QRect pixels(QPoint(int(r.left() * ratio), int(r.top() * ratio)), r.size() * ratio);
        EXPECT_GE(textContrast(image, pixels), style::kMinTextContrast) << action->text().toStdString();
        // The conditional picks one of the two counters itself, not its value, so the increment
        // lands in that variable.
        ++(action->isEnabled() ? enabled : disabled);
    }
    // Without these two counts the loop could pass having seen entries of one kind only.
    EXPECT_GT(disabled, 0) << "undo has nothing to undo";
    EXPECT_GT(enabled, 0);
    menu->hide();
}

TEST(Palette, ATooltipReads) {
    AppLook look;
    QWidget owner;
    owner.resize(100, 100);
    owner.show();
    // Shown at once, without fading in.
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)), "Rückgängig (Strg+Z)", &owner);
    QWidget* tip = nullptr;
    // Qt offers no access to the tip's widget, and its class is private, so the top-level windows
    // are searched for the class name. The search repeats while events run, and it leaves the
    // widget it found in tip.
    const bool shown = QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
        return tip != nullptr;
    });
    ASSERT_TRUE(shown && tip);
    const QImage image = tip->grab().toImage();
    // Inside the frame: only the tip's background and its text.
    EXPECT_GE(textContrast(image, image.rect().adjusted(3, 3, -3, -3)), style::kMinTextContrast);
    QToolTip::hideText();
}

}  // namespace
}  // namespace plivora::app
