/*
 * Drives print settings the way the editor does: a project is opened in an EditorState, the dialog
 * is opened, and applyPrintSettings turns the asked values into an edit. The edit is judged by
 * reading the settings back from the new project and by undoing to the old one. Projects are
 * compared as shared pointers, so equality there means the very same object and not just equal
 * contents.
 */
#include "editor/workflows/print_settings_command.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/english_translator.h"

namespace plivora {
namespace {

ProjectPtr pieceFor(std::string_view instrument) {
    auto p = std::make_shared<Project>();
    p->instrument = builtInInstrument(instrument);
    p->tempo = std::vector<TempoPoint>{{0, 100}};
    p->timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    return p;
}

TEST(PrintSettingsCommand, AppliesAsOneEditKeptWithTheProjectWithinItsLimits) {
    Translator t = testing::englishTranslator();
    EditorState state(t);
    state.openProject(pieceFor(kButtonAccordionB), "Piece", std::nullopt);
    const ProjectPtr before = state.project();
    openPrintSettings(state);
    EXPECT_TRUE(state.dialogAs<dialog::PrintSettings>());
    EXPECT_EQ(printSettingsOf(*before), PrintSettings{});

    // Unchanged: the dialog closes and no undo step is added.
    applyPrintSettings(state, printSettingsOf(*before));
    EXPECT_FALSE(state.dialogAs<dialog::PrintSettings>());
    EXPECT_EQ(state.project(), before);

    struct Case {
        double asked, kept;
    };
    // Each pass makes one edit, which is why four undos follow the loop. 0.5 comes back as the
    // minimum, 40 as the maximum, and NaN, which comparisons alone do not clamp, as the default
    // size.
    for (const Case& c : {Case{5.5, 5.5}, Case{0.5, PrintSettings::kMinStaffSizeMm},
                          Case{40, PrintSettings::kMaxStaffSizeMm}, Case{NAN, PrintSettings::kDefaultStaffSizeMm}}) {
        PrintSettings asked{PrintLayout::Screen, c.asked, true, true, BarNumbering::EveryBar};
        applyPrintSettings(state, asked);
        asked.staffSizeMm = c.kept;
        EXPECT_EQ(printSettingsOf(*state.project()), asked) << c.asked;
    }
    state.undo();
    state.undo();
    state.undo();
    state.undo();
    EXPECT_EQ(state.project(), before);

    // Button rows are offered where the right hand has rows of buttons.
    EXPECT_TRUE(offersButtonRows(*pieceFor(kButtonAccordionC)));
    EXPECT_FALSE(offersButtonRows(*pieceFor(kPianoAccordion)));
    state.openProject(pieceFor(kPianoAccordion), "Piece", std::nullopt);
    PrintSettings rows;
    rows.buttonRows = true;
    applyPrintSettings(state, rows);
    EXPECT_FALSE(printSettingsOf(*state.project()).buttonRows);
}

}  // namespace
}  // namespace plivora
