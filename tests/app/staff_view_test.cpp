// The staff above the piano roll under real mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "app/i18n/translations.h"
#include "app/shell/main_window.h"
#include "app/views/piano_roll.h"
#include "app/views/staff_view.h"
#include "arrange/arranger.h"
#include "core/arrange/generated_projects.h"

namespace plivora::app {

using plivora::testing::kBar;
using plivora::testing::kQuarter;

// A main window with a short piece open, laid out and drawn, for tests that send mouse events to
// the roll's viewport. The window is built on the editor, so editor is declared first and outlives
// it. Notes are kept by id, because an edit can replace the project and its notes.
struct Staff {
    EditorController editor{loadTranslations()};
    MainWindow window{editor};
    PianoRoll* roll = nullptr;
    StaffView* staff = nullptr;
    int fSharp = 0, e = 0;

    Staff() {
        plivora::testing::PieceBuilder p(kButtonAccordionB);
        p.project().keySignatures = std::vector<KeySignature>{{0, 1}};  // G major
        fSharp = p.add(0, kQuarter, 66).id;
        e = p.add(kQuarter, kQuarter, 76).id;
        p.add(0, 2 * kQuarter, 43);
        p.add(kBar, kQuarter, 67);
        // Opens the piece before the window is shown, so the first layout and drawing already
        // include its notes.
        editor.openProject(arrange(std::make_shared<const Project>(p.build())), "Song", std::nullopt);
        window.resize(1440, 900);
        window.show();
        roll = window.findChild<PianoRoll*>("pianoRoll");
        QApplication::processEvents();
        roll->viewport()->repaint();  // the tiles and their hit boxes exist once drawn
        // The cast gives null when the top layer is no StaffView, so each test that needs the
        // staff asserts it before calling head().
        staff = dynamic_cast<StaffView*>(roll->topLayer());
    }
    // Looks the id up in the project current at the call, so a call after an edit sees the edited
    // note. The id must exist there, and the reference should not be kept across an edit.
    const Note& note(int id) const { return editor.project()->notes[*indexOfNote(*editor.project(), id)]; }
    // The centre of a note's head, in the roll's viewport.
    QPoint head(int id) const {
        auto box = staff->headBox(id);
        // A missing box is reported with the note's id and yields the point (0, 0), so the test
        // runs on with a failure already recorded.
        EXPECT_TRUE(box) << id;
        if (!box) return {};
        // Head boxes are in content coordinates, while mouse events need viewport ones: a centre
        // at x 500 with the bar scrolled to 120 is clicked at 380. Only x scrolls here.
        return QPoint(static_cast<int>(box->center().x() - roll->horizontalScrollBar()->value()),
                      static_cast<int>(box->center().y()));
    }
    // Sends a single move straight to the target before the release. With equal points it is a
    // press and release without travel.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(roll->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(roll->viewport(), to);
        QTest::mouseRelease(roll->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // Counts the edits that can be undone. Tests compare it with an earlier count and do not rely
    // on its starting value.
    std::size_t undoSteps() const { return editor.state().history().past().size(); }
};

namespace {

TEST(StaffView, DragOneStepUpMovesFSharpToGInGMajorInOneUndoStep) {
    Staff s;
    ASSERT_TRUE(s.staff);
    QPoint from = s.head(s.fSharp);
    // Neighbouring steps on a staff, a line and the space next to it, lie half a staff space
    // apart, so this is the distance of one step in pixels.
    double halfSpace = staffSpaceFor(StaffView::kHeight, 12, &s.editor.derived()->notation) / 2;
    std::size_t before = s.undoSteps();
    // Screen y grows downwards, so moving up a step subtracts. The distance is rounded to the
    // nearest whole pixel because events carry integer positions.
    s.drag(from, from - QPoint(0, static_cast<int>(std::lround(halfSpace))));
    EXPECT_EQ(s.note(s.fSharp).pitch, 67) << "F#4 one step up in G major is G4";
    EXPECT_EQ(s.note(s.fSharp).tick, 0);
    EXPECT_EQ(s.undoSteps(), before + 1);
    EXPECT_EQ(s.editor.state().selection(), (std::set<int>{s.fSharp}));

    // The hit boxes come from drawing, so the moved note must be drawn again before head() can
    // find it at its new pitch.
    s.roll->viewport()->repaint();
    QPoint at = s.head(s.fSharp);
    s.drag(at, at);  // ends where it began
    EXPECT_EQ(s.undoSteps(), before + 1);
}

TEST(StaffView, ClickBetweenNotesSeeksAndClearsDoubleClickAdds) {
    Staff s;
    ASSERT_TRUE(s.staff);
    QPoint fs = s.head(s.fSharp);
    QTest::mouseClick(s.roll->viewport(), Qt::LeftButton, Qt::NoModifier, fs);
    EXPECT_EQ(s.editor.state().selection(), (std::set<int>{s.fSharp}));
    // Shift adds to the selection, where the plain click before it selected one note alone.
    QTest::mouseClick(s.roll->viewport(), Qt::LeftButton, Qt::ShiftModifier, s.head(s.e));
    EXPECT_EQ(s.editor.state().selection(), (std::set<int>{s.fSharp, s.e}));

    const RollGeometry* g = s.roll->geometry();
    // The third quarter after the start is free of notes: the first three end by the second
    // quarter and the last begins at the next bar. The position is the gutter plus the tick's x,
    // less the scroll.
    int x = static_cast<int>(s.roll->gutter() + g->x(3 * kQuarter) - s.roll->horizontalScrollBar()->value());
    QTest::mouseClick(s.roll->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 20));
    EXPECT_TRUE(s.editor.state().selection().empty());
    ASSERT_TRUE(s.editor.playhead());
    // Cutting x to a whole pixel loses less than one pixel, which is 1 / scale ticks. One more
    // tick allows for rounding.
    EXPECT_NEAR(static_cast<double>(*s.editor.playhead()), 3 * kQuarter, 1 / g->scale() + 1);

    std::size_t notes = s.editor.project()->notes.size();
    // Takes its height from the F sharp's head, so the new note falls on the same staff line at a
    // free beat.
    QTest::mouseDClick(s.roll->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, fs.y()));
    ASSERT_EQ(s.editor.project()->notes.size(), notes + 1);
    ASSERT_EQ(s.editor.state().selection().size(), 1u);
    const Note& added = s.note(*s.editor.state().selection().begin());
    // Exact, unlike the playhead above: the added note must land on the beat even though the click
    // was cut to a whole pixel.
    EXPECT_EQ(added.tick, 3 * kQuarter);
    EXPECT_EQ(added.pitch, 66) << "the F line in G major is F#";
    EXPECT_EQ(added.hand, Hand::R);
}

// A drag whose release lands outside the staff ends there without moving
// anything, and stays ended: coming back with no button held drags nothing,
// and the next click on empty staff only clears the selection and seeks.
TEST(StaffView, ADragReleasedOutsideTheStaffEndsWithoutMoving) {
    // The second pass leaves out the move across the edge, so the release is the first event
    // outside the staff.
    for (bool moveOutside : {true, false}) {
        // A new window for each pass, so no selection, playhead or unfinished drag carries over
        // from the pass before.
        Staff s;
        ASSERT_TRUE(s.staff);
        QPoint from = s.head(s.fSharp);
        QPoint below(from.x() + 30, StaffView::kHeight + 30);  // over the roll's header
        std::size_t before = s.undoSteps();
        QTest::mousePress(s.roll->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // Twelve pixels up gets the drag going, so there is a pending move that the release
        // outside has to drop.
        QTest::mouseMove(s.roll->viewport(), from - QPoint(0, 12));
        if (moveOutside) QTest::mouseMove(s.roll->viewport(), below);
        QTest::mouseRelease(s.roll->viewport(), Qt::LeftButton, Qt::NoModifier, below);
        // If the drag were still alive, this move would carry the note along and the click after
        // it could commit the change.
        QTest::mouseMove(s.roll->viewport(), from - QPoint(0, 20));

        const RollGeometry* g = s.roll->geometry();
        int x = static_cast<int>(s.roll->gutter() + g->x(3 * kQuarter) - s.roll->horizontalScrollBar()->value());
        QTest::mouseClick(s.roll->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 20));
        EXPECT_EQ(s.note(s.fSharp).pitch, 66) << moveOutside;
        EXPECT_EQ(s.note(s.fSharp).tick, 0) << moveOutside;
        EXPECT_EQ(s.undoSteps(), before) << moveOutside;
        EXPECT_TRUE(s.editor.state().selection().empty()) << moveOutside;
        ASSERT_TRUE(s.editor.playhead());
        EXPECT_NEAR(static_cast<double>(*s.editor.playhead()), 3 * kQuarter, 1 / g->scale() + 1);
    }
}

// The strip between the pinned header and the gutter is no music: a click
// there neither clears nor seeks, a double click adds nothing. The staff's
// background is its own colour.
TEST(StaffView, TheLeadInIsNoMusicAndTheBackgroundIsTheStaffsOwn) {
    Staff s;
    ASSERT_TRUE(s.staff);
    const RollGeometry* g = s.roll->geometry();
    int music = static_cast<int>(s.roll->gutter() + g->x(3 * kQuarter));
    // The order matters: the click on empty staff sets the playhead but clears the selection, so
    // the note is selected after it. Both then hold something the lead-in clicks could wrongly
    // change.
    QTest::mouseClick(s.roll->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(music, 20));
    QTest::mouseClick(s.roll->viewport(), Qt::LeftButton, Qt::NoModifier, s.head(s.fSharp));
    ASSERT_EQ(s.editor.state().selection(), (std::set<int>{s.fSharp}));
    ASSERT_TRUE(s.editor.playhead());
    Tick playhead = *s.editor.playhead();

    const Notation& n = s.editor.derived()->notation;
    double header = headerWidth(n, staffSpaceFor(StaffView::kHeight, 12, &n));
    // Makes sure the strip is more than 8 pixels wide, so its midpoint lies clearly between header
    // and gutter. With a header of 100 and a gutter of 120 the click goes to 110.
    ASSERT_GT(s.roll->gutter() - header, 8);
    QPoint leadIn(static_cast<int>((header + s.roll->gutter()) / 2), 8);
    std::size_t notes = s.editor.project()->notes.size();
    QTest::mouseClick(s.roll->viewport(), Qt::LeftButton, Qt::NoModifier, leadIn);
    EXPECT_EQ(s.editor.state().selection(), (std::set<int>{s.fSharp}));
    EXPECT_EQ(s.editor.playhead(), playhead);
    QTest::mouseDClick(s.roll->viewport(), Qt::LeftButton, Qt::NoModifier, leadIn);
    EXPECT_EQ(s.editor.project()->notes.size(), notes);

    QImage picture = s.roll->viewport()->grab().toImage();
    // Five pixels to the right keeps the sample off the beat where the first click put the
    // playhead.
    EXPECT_EQ(picture.pixelColor(music + 5, StaffView::kHeight - 4), QColor(0x14, 0x13, 0x12));
}

TEST(StaffView, OnlyTilesNearTheVisiblePartExistAndScrollingWithinABarKeepsTheHeader) {
    Staff s;
    plivora::testing::PieceBuilder p(kButtonAccordionB);
    for (int i = 0; i < 4000; ++i) p.add(i * kQuarter, kQuarter, 60 + i % 12);
    // Replaces the fixture's piece, so fSharp and e must not be used from here on.
    s.editor.openProject(arrange(std::make_shared<const Project>(p.build())), "Long", std::nullopt);
    QApplication::processEvents();
    s.roll->viewport()->repaint();
    int width = s.roll->viewport()->width();
    // The whole tiles that fit, two for those cut off at the edges, and the extra ones on both
    // sides. A viewport of 1300 pixels with tiles of 500 would allow 2 + 2 plus the extras.
    EXPECT_LE(s.staff->tileCount(),
              static_cast<std::size_t>(width / StaffView::kTileWidth + 2 + 2 * StaffView::kExtraTiles));
    int headers = s.staff->headersDrawn();
    QScrollBar* bar = s.roll->horizontalScrollBar();
    bar->setValue(bar->maximum() / 2);
    s.roll->viewport()->repaint();
    // Read after the jump has been drawn, so only the three-pixel scroll below is measured and not
    // the header the jump itself may need.
    int afterJump = s.staff->headersDrawn();
    bar->setValue(bar->value() + 3);  // well within a bar
    s.roll->viewport()->repaint();
    EXPECT_EQ(s.staff->headersDrawn(), afterJump);
    (void)headers;
    // The same limit after a jump to the middle: tiles of the part left behind must not pile up.
    EXPECT_LE(s.staff->tileCount(),
              static_cast<std::size_t>(width / StaffView::kTileWidth + 2 + 2 * StaffView::kExtraTiles));
}

}  // namespace
}  // namespace plivora::app

namespace plivora::app {
namespace {

// Odd sizes and odd pieces: everything draws, nothing grows without bound.
TEST(Views, DrawAtTheSmallestSizesAndForAnHourLongNote) {
    Staff s;
    plivora::testing::PieceBuilder p(kPianoAccordion);
    p.add(0, 2 * 60 * 60 * kQuarter, 60);  // an hour at 120 quarters a minute
    s.editor.openProject(arrange(std::make_shared<const Project>(p.build())), "Hour", std::nullopt);
    // The largest zoom makes the long note as wide as it can get, which is the hardest case for
    // the tile limit.
    s.editor.update([](EditorState& st) { st.setPxPerBeat(EditorState::kMaxPxPerBeat); });
    QApplication::processEvents();
    for (QSize size : {QSize(1440, 900), s.window.minimumSize(), QSize(1, 1)}) {
        s.window.resize(size);
        QApplication::processEvents();
        // Grabbing renders the window at once, so the tiles for this size exist before they are
        // counted.
        s.window.grab();
        EXPECT_LE(s.staff->tileCount(), 12u) << size.width();
    }
    s.roll->setFixedWidth(50);  // narrower than 60 pixels
    s.roll->grab();
    // setFixedWidth sets both the minimum and the maximum, so both are released before the roll
    // can follow the window again.
    s.roll->setMinimumWidth(0);
    s.roll->setMaximumWidth(QWIDGETSIZE_MAX);
    QScrollBar* bar = s.roll->horizontalScrollBar();
    bar->setValue(bar->maximum());
    s.window.grab();
    EXPECT_LE(s.staff->tileCount(), 12u) << "tiles near the end only";

    // A piece without notes only has to open and draw; there is nothing to count afterwards.
    s.editor.openProject(
        arrange(std::make_shared<const Project>(plivora::testing::PieceBuilder(kButtonAccordionC).build())), "Empty",
        std::nullopt);
    QApplication::processEvents();
    s.window.grab();
}

}  // namespace
}  // namespace plivora::app
