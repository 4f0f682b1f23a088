// The instrument view under real mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "app/i18n/translations.h"
#include "app/shell/main_window.h"
#include "app/views/instrument_view.h"
#include "arrange/arranger.h"
#include "core/arrange/generated_projects.h"

namespace plivora::app {
namespace {

using plivora::testing::kQuarter;

// A window on a small arranged piece. The editor is declared before the window that refers to it,
// so it is built first and destroyed last.
struct View {
    EditorController editor{loadTranslations()};
    MainWindow window{editor};
    InstrumentViewWidget* view = nullptr;
    int melody = 0;

    // The piece has two notes starting together, 72 for the melody and 48 below it. arrange()
    // gives them their buttons before the project is opened, and the tests rely on the melody note
    // having an assignment.
    explicit View(std::string_view instrument = kButtonAccordionB) {
        plivora::testing::PieceBuilder p(instrument);
        melody = p.add(0, kQuarter, 72).id;
        p.add(0, kQuarter, 48);
        editor.openProject(arrange(std::make_shared<const Project>(p.build())), "Song", std::nullopt);
        window.resize(1440, 900);
        window.show();
        // The widget belongs to the window. The pointer stays null if no child has this name.
        view = window.findChild<InstrumentViewWidget*>("instrumentView");
        // Pending show and layout events are handled here, so that the view has its real size
        // before a test asks for button positions.
        QApplication::processEvents();
    }
    // Looks the note up in the current project at each call, because an edit puts a new project in
    // place. The id must exist: the index is used unchecked.
    const Note& note(int id) const { return editor.project()->notes[*indexOfNote(*editor.project(), id)]; }
    // Takes the last of the buttons that sound the pitch in the right hand's first mode. At least
    // one must sound it, since back() on an empty list is undefined.
    std::string rightButtonSounding(int pitch) const {
        const Keyboard& k = editor.project()->instrument->rightHand;
        return k.buttons()[buttonsSounding(k, k.modes().front().id, pitch).back()].id;
    }
    // A failed assertion leaves only this helper, and the calling test goes on.
    void click(const std::string& buttonId) {
        auto at = view->buttonPoint(Hand::R, buttonId);
        ASSERT_TRUE(at);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at->toPoint());
    }
};

TEST(InstrumentView, ClickAssignsTheButtonInOneUndoStepOrRefuses) {
    for (auto instrument : {kButtonAccordionB, kPianoAccordion}) {
        View v(instrument);
        ASSERT_TRUE(v.view);
        v.editor.select({v.melody}, SelectMode::Replace);
        // The projects are compared by pointer, so equality later means that no new project was
        // made at all, not merely one with equal contents.
        ProjectPtr before = v.editor.project();
        // The selected note is 72, so a button for 73 cannot serve it and the click must be
        // refused with a message.
        v.click(v.rightButtonSounding(73));
        EXPECT_EQ(v.editor.project(), before) << instrument;
        ASSERT_TRUE(v.editor.state().message());
        EXPECT_EQ(v.editor.state().message()->text,
                  "This button does not sound the selected notes in the current mode.");

        std::string button = v.rightButtonSounding(72);
        v.click(button);
        EXPECT_EQ(v.note(v.melody).assignment->button, button) << instrument;
        EXPECT_TRUE(v.note(v.melody).assignment->locked);
        v.editor.update([](EditorState& s) { s.undo(); });
        EXPECT_EQ(v.editor.project(), before) << "one undo step";
    }
}

TEST(InstrumentView, ZoomStepsThroughItsFactorsAndPansToTheLitButtons) {
    View v;
    auto buttons = v.view->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // The two buttons are told apart by their text, so the test does not depend on the order in
    // which the view creates them.
    QToolButton* out = buttons[0]->text() == "+" ? buttons[1] : buttons[0];
    QToolButton* in = out == buttons[0] ? buttons[1] : buttons[0];
    EXPECT_FALSE(out->isEnabled());
    v.editor.select({v.melody}, SelectMode::Replace);
    std::string button = v.note(v.melody).assignment->button;
    // The position before zooming, for comparison with the one at factor 3.
    QPointF atOne = *v.view->buttonPoint(Hand::R, button);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(in, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(v.view->zoom(), 3);
    EXPECT_FALSE(in->isEnabled());
    QPointF atThree = *v.view->buttonPoint(Hand::R, button);
    QPointF middle(v.view->width() / 2.0, v.view->height() / 2.0);
    // Scaling about the middle alone would push a button 100 pixels away out to 300. A shorter
    // distance therefore shows that the view has also panned.
    EXPECT_LT(QLineF(atThree, middle).length(), QLineF(atOne, middle).length())
        << "the lit button comes towards the middle";
    QTest::mouseClick(out, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(v.view->zoom(), 2);
}

TEST(InstrumentView, TinyViewsAndEmptyProjectsDrawNothingAndSurvive) {
    View v;
    // Each size is too small in at least one direction: the first in width, the second in height,
    // the last in both.
    for (QSize size : {QSize(59, 400), QSize(400, 30), QSize(1, 1)}) {
        v.view->setFixedSize(size);
        // grab() runs the paint code at this size, which is where a division by zero or an empty
        // rectangle would show.
        v.view->grab();
        EXPECT_FALSE(v.view->buttonPoint(Hand::R, v.note(v.melody).assignment->button)) << size.width();
        QTest::mouseClick(v.view, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    }
    v.editor.openProject(
        arrange(std::make_shared<const Project>(plivora::testing::PieceBuilder(kPianoAccordion).build())), "Empty",
        std::nullopt);
    // setFixedSize() set both the minimum and the maximum. Unless both are released, the resize
    // below would be held at 1 by 1.
    v.view->setMinimumSize(1, 1);
    v.view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    v.view->resize(500, 400);
    v.view->grab();
}

}  // namespace
}  // namespace plivora::app
