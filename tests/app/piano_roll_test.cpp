// The piano roll and its lane under real mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "app/i18n/translations.h"
#include "app/shell/main_window.h"
#include "app/views/piano_roll.h"
#include "arrange/arranger.h"
#include "core/arrange/generated_projects.h"
#include "edit/editing.h"
#include "render/roll_painter.h"

namespace plivora::app {
namespace {

using plivora::testing::kBar;
using plivora::testing::kQuarter;

struct Roll {
    EditorController editor{loadTranslations()};
    MainWindow window{editor};
    PianoRoll* roll = nullptr;
    int a = 0, b = 0, bass = 0;

    Roll() {
        plivora::testing::PieceBuilder p(kButtonAccordionB);
        a = p.add(0, kQuarter, 72).id;
        b = p.add(kQuarter, kQuarter, 74).id;
        bass = p.add(0, 2 * kQuarter, 48).id;
        p.add(kBar, kQuarter, 76);
        Project piece = p.build();
        piece.expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
        editor.openProject(arrange(std::make_shared<const Project>(piece)), "Song", std::nullopt);
        window.resize(1440, 900);
        window.show();
        roll = window.findChild<PianoRoll*>("pianoRoll");
        QApplication::processEvents();
    }
    const Note& note(int id) const { return editor.project()->notes[*indexOfNote(*editor.project(), id)]; }
    // The centre of a note's bar in the viewport.
    QPoint centre(int id) const {
        RollRect r = roll->geometry()->noteRect(*indexOfNote(*editor.project(), id));
        return roll->rollToView(r.x + r.w / 2, r.y + r.h / 2).toPoint();
    }
    QPoint at(Tick tick, int pitch) const {
        return roll->rollToView(roll->geometry()->x(static_cast<double>(tick)) + 2, roll->geometry()->y(pitch) + 6)
            .toPoint();
    }
    QWidget* port() const { return roll->viewport(); }
    std::size_t steps() const { return editor.state().history().past().size(); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(port(), Qt::LeftButton, mods, from);
        QTest::mouseMove(port(), (from + to) / 2);
        QTest::mouseMove(port(), to);
        QTest::mouseRelease(port(), Qt::LeftButton, mods, to);
    }
};

TEST(PianoRoll, ANotchOfTheHorizontalWheelMovesABeat) {
    Roll r;
    r.editor.update([](EditorState& s) { s.setPxPerBeat(EditorState::kMaxPxPerBeat); });
    QApplication::processEvents();
    QScrollBar* bar = r.roll->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 2 * static_cast<int>(EditorState::kMaxPxPerBeat));
    const int before = bar->value();
    QPoint inside = r.port()->rect().center();
    QWheelEvent notch(inside, r.port()->mapToGlobal(inside), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(r.port(), &notch);
    EXPECT_NEAR(bar->value() - before, EditorState::kMaxPxPerBeat, 3);
}

TEST(PianoRoll, StripNamesStayAtTheLeftEdgeUntilTheirStretchEnds) {
    struct Case {
        double x0, x1, left, width, x;
    };
    const Case cases[] = {
        {100, 400, 0, 50, 104},    // start in sight: after the start
        {100, 400, 200, 50, 204},  // start scrolled away: pinned to the edge
        {100, 400, 380, 50, 346},  // the stretch ends: pushed out with it
        {100, 130, 0, 50, 104},    // narrower than its name: from the start
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(render::stickyLabelX(c.x0, c.x1, c.left, c.width), c.x) << c.left;

    // Painted: scrolled far into the piece, the right hand's register name
    // still shows at the view's left edge.
    Roll r;
    r.editor.update([](EditorState& s) { s.setPxPerBeat(EditorState::kMaxPxPerBeat); });
    QApplication::processEvents();
    const RollGeometry& g = *r.roll->geometry();
    ASSERT_GT(g.width(), 900);
    render::RollScene scene;
    scene.project = r.editor.project().get();
    scene.geometry = &g;
    auto nameInSight = [&](double left) {
        QImage image(300, static_cast<int>(roll::kHeaderHeight), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        p.translate(-left, 0);
        render::paintRollHeader(p, scene, QRectF(left, 0, 300, roll::kHeaderHeight));
        p.end();
        int bright = 0;
        for (int y = static_cast<int>(roll::kRightRegisterY); y < roll::kRightRegisterY + roll::kRegisterHeight; ++y)
            for (int x = 0; x < 60; ++x) bright += qGray(image.pixel(x, y)) > 160;
        return bright;
    };
    EXPECT_GT(nameInSight(0), 0);
    EXPECT_GT(nameInSight(600), 0);
}

TEST(PianoRoll, BoxSelectionWithAndWithoutShift) {
    Roll r;
    r.drag(r.at(0, 75) - QPoint(2, 0), r.at(kQuarter + kQuarter / 2, 71));
    EXPECT_EQ(r.editor.state().selection(), (std::set<int>{r.a, r.b}));
    r.drag(r.at(kQuarter / 2, 73), r.at(2 * kQuarter, 47), Qt::ShiftModifier);  // a out, bass in
    EXPECT_EQ(r.editor.state().selection(), (std::set<int>{r.b, r.bass}));
    QTest::mouseClick(r.port(), Qt::LeftButton, Qt::NoModifier, r.at(3 * kQuarter, 60));
    EXPECT_TRUE(r.editor.state().selection().empty()) << "a click on empty space clears";
}

TEST(PianoRoll, DragMovesBySnappedTicksAndSemitonesInOneStep) {
    Roll r;
    QPoint from = r.centre(r.a);
    double ticks = r.roll->geometry()->x(kQuarter / 4 + 40);  // a little past one grid step
    r.drag(from, from + QPoint(static_cast<int>(ticks), -12));
    EXPECT_EQ(r.note(r.a).tick, kQuarter / 4);
    EXPECT_EQ(r.note(r.a).pitch, 73);
    EXPECT_EQ(r.steps(), 1u);
    // A drag that ends where it began changes nothing.
    from = r.centre(r.a);
    r.drag(from, from);
    EXPECT_EQ(r.steps(), 1u);
}

TEST(PianoRoll, ResizeAndDoubleClickAdd) {
    Roll r;
    RollRect rect = r.roll->geometry()->noteRect(*indexOfNote(*r.editor.project(), r.b));
    QPoint grip = r.roll->rollToView(rect.x + rect.w - 2, rect.y + 5).toPoint();
    r.drag(grip, grip + QPoint(static_cast<int>(r.roll->geometry()->x(kQuarter)), 0));
    EXPECT_EQ(r.note(r.b).dur, 2 * kQuarter);
    EXPECT_EQ(r.steps(), 1u);

    QPoint empty = r.at(3 * kQuarter, 65);
    QTest::mouseDClick(r.port(), Qt::LeftButton, Qt::NoModifier, empty);
    ASSERT_EQ(r.editor.state().selection().size(), 1u);
    const Note& added = r.note(*r.editor.state().selection().begin());
    EXPECT_EQ(added.pitch, 65);
    EXPECT_EQ(added.tick, 3 * kQuarter);
    EXPECT_EQ(added.dur, kQuarter);
    EXPECT_EQ(added.hand, Hand::R);
    EXPECT_EQ(r.steps(), 2u);
}

TEST(PianoRoll, ModeStripSwitchesABar) {
    Roll r;
    QPoint strip = r.roll->rollToView(r.roll->geometry()->x(kBar + 100), roll::kModeStripY + 5).toPoint();
    QTest::mouseClick(r.port(), Qt::LeftButton, Qt::NoModifier, strip);
    EXPECT_EQ(r.editor.project()->leftSystem, LeftSystem::Manual);
    EXPECT_EQ(leftModeAt(*r.editor.project(), kBar), "selective");
    EXPECT_EQ(r.steps(), 1u);
}

TEST(PianoRoll, LanePointsAddDragRemoveAndSwitch) {
    Roll r;
    // Every edit builds the roll's geometry anew: it is read again each time.
    auto lanePoint = [&](Tick tick, double value) {
        return r.roll->laneToView(r.roll->geometry()->x(static_cast<double>(tick)), lane::yOf(value)).toPoint();
    };
    // A press adds a linear point; dragging it moves it, one step in all.
    r.drag(lanePoint(kBar, 0.3), lanePoint(kBar + kQuarter, 0.9));
    ASSERT_EQ(r.editor.project()->expression.size(), 2u);
    ExpressionPoint added = r.editor.project()->expression[1];
    EXPECT_EQ(added.tick, kBar + kQuarter);
    EXPECT_NEAR(added.value, 0.9, 0.02);
    EXPECT_EQ(added.shape, CurveShape::Linear);
    EXPECT_EQ(r.steps(), 1u);
    // The first point keeps its tick when dragged.
    r.drag(lanePoint(0, 0.67), lanePoint(kBar, 0.42));
    EXPECT_EQ(r.editor.project()->expression[0].tick, 0);
    EXPECT_NEAR(r.editor.project()->expression[0].value, 0.42, 0.02);
    // A double click switches the shape; Alt-click removes; the first stays.
    QTest::mouseDClick(r.port(), Qt::LeftButton, Qt::NoModifier, lanePoint(kBar + kQuarter, 0.9));
    EXPECT_EQ(r.editor.project()->expression[1].shape, CurveShape::Step);
    QTest::mouseClick(r.port(), Qt::LeftButton, Qt::AltModifier, lanePoint(kBar + kQuarter, 0.9));
    EXPECT_EQ(r.editor.project()->expression.size(), 1u);
    QTest::mouseClick(r.port(), Qt::LeftButton, Qt::AltModifier, lanePoint(0, 0.42));
    EXPECT_EQ(r.editor.project()->expression.size(), 1u) << "the first point stays";
}

// Leaving the roll drops a drag or a box without applying it; on the way the
// pitch offset follows the pointer over the header as over the rows. A lane
// point is kept where it was when the pointer left the lane.
TEST(PianoRoll, LeavingTheRollCancelsADragOrABox) {
    Roll r;
    r.window.resize(r.window.minimumSize());
    QApplication::processEvents();
    QScrollBar* rows = r.roll->verticalScrollBar();
    ASSERT_GE(rows->maximum(), 5 * roll::kRowHeight);
    rows->setValue(5 * roll::kRowHeight);  // rows hidden above: header and rows axes differ
    QPoint from = r.centre(r.a);
    ASSERT_GT(from.y(), r.roll->rollToView(0, roll::kHeaderHeight).y()) << "the note is in sight";

    // Up over the header, released there: the offset is the rows passed.
    QPoint header(from.x(), static_cast<int>(r.roll->rollToView(0, roll::kModeStripY).y()));
    r.drag(from, header);
    EXPECT_EQ(r.note(r.a).pitch, 72 + static_cast<int>(std::lround((from.y() - header.y()) / roll::kRowHeight)));
    EXPECT_EQ(r.steps(), 1u);
    r.editor.undo();

    // A box dragged out of the roll keeps the selection.
    const std::set<int> selected = r.editor.state().selection();
    ASSERT_FALSE(selected.empty());
    QPoint empty = r.at(3 * kQuarter, 70);
    QTest::mousePress(r.port(), Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseMove(r.port(), empty + QPoint(30, 10));
    QTest::mouseRelease(r.port(), Qt::LeftButton, Qt::NoModifier, QPoint(empty.x(), r.port()->height() + 30));
    EXPECT_EQ(r.editor.state().selection(), selected);

    // A drag on past the roll's top edge: dropped, whether the last move was outside or not.
    const QPoint outside(from.x() + 40, -30);
    for (bool moveOutside : {true, false}) {
        QTest::mousePress(r.port(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(r.port(), header);
        if (moveOutside) QTest::mouseMove(r.port(), outside);
        QTest::mouseRelease(r.port(), Qt::LeftButton, Qt::NoModifier, outside);
        EXPECT_EQ(r.note(r.a).pitch, 72) << moveOutside;
        EXPECT_EQ(r.note(r.a).tick, 0) << moveOutside;
        EXPECT_EQ(r.steps(), 0u) << moveOutside;
    }

    // A lane point dragged up into the rows stays where it left the lane.
    const auto& g = *r.roll->geometry();
    QPoint point = r.roll->laneToView(g.x(kBar), lane::yOf(0.3)).toPoint();
    QPoint later = r.roll->laneToView(g.x(kBar + kQuarter), lane::yOf(0.5)).toPoint();
    r.drag(point, later);
    QTest::mousePress(r.port(), Qt::LeftButton, Qt::NoModifier, later);
    QTest::mouseMove(r.port(), later + QPoint(0, 2));
    QTest::mouseMove(r.port(), r.at(kBar + 2 * kQuarter, 70));
    QTest::mouseRelease(r.port(), Qt::LeftButton, Qt::NoModifier, r.at(kBar + 2 * kQuarter, 70));
    ASSERT_EQ(r.editor.project()->expression.size(), 2u);
    EXPECT_EQ(r.editor.project()->expression[1].tick, kBar + kQuarter);
    EXPECT_NEAR(r.editor.project()->expression[1].value, 0.5, 0.04);
}

// A file named at start-up is opened right after the window is shown, before
// the layout has sized the roll; its music is centred once the roll has a size,
// just as an open in the laid-out window centres it.
TEST(PianoRoll, AnOpenBeforeTheLayoutCentresTheMusicOnceTheRollHasItsSize) {
    plivora::testing::PieceBuilder p(kButtonAccordionB);
    for (int i = 0; i < 8; ++i) p.add(i * kQuarter, kQuarter, 40 + i);
    p.add(12 * kBar, kQuarter, 96);  // far off the first screen, so the rows reach high and low
    p.add(12 * kBar, kQuarter, 24);
    ProjectPtr piece = arrange(std::make_shared<const Project>(p.build()));

    EditorController editor{loadTranslations()};
    MainWindow window{editor};
    window.resize(1440, 900);
    window.show();
    editor.openProject(piece, "Low", std::nullopt);
    QApplication::processEvents();
    auto* roll = window.findChild<PianoRoll*>("pianoRoll");
    const int atStart = roll->verticalScrollBar()->value();

    editor.openProject(piece, "Low", std::nullopt);
    QApplication::processEvents();
    EXPECT_GT(roll->verticalScrollBar()->value(), 0) << "the first notes lie far below the top rows";
    EXPECT_LT(roll->verticalScrollBar()->value(), roll->verticalScrollBar()->maximum()) << "and far above the lowest";
    EXPECT_EQ(atStart, roll->verticalScrollBar()->value());

    // An edit hides the message line, so the roll grows; the view stays where it is.
    const int centred = roll->verticalScrollBar()->value();
    editor.applyEdit(moveNotes(editor.project(), {editor.project()->notes[0].id}, kQuarter / 4, 0));
    QApplication::processEvents();
    ASSERT_FALSE(editor.state().message());
    EXPECT_EQ(roll->verticalScrollBar()->value(), centred);
}

}  // namespace
}  // namespace plivora::app
