/*
 * Takes a lead sheet from MusicXML text to a written left hand by two routes: the sources dialog
 * shown on opening, and the accompany command on an open project. Scores are built as text by
 * leadSheetXml and opened through Editor. The first two tests compare a preview with what
 * confirming or running the command then puts in the state; the third follows an unreadable chord
 * symbol into the derived issues.
 */
#include "editor/workflows/accompany_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editor/state/derived_data.h"
#include "editor/view_models/dialog_model.h"
#include "editor/workflows/file_commands.h"
#include "editor/workflows/open_workflow.h"
#include "support/english_translator.h"

namespace plivora {
namespace {

// A lead sheet as notation programs write it: one staff of melody in
// quarters, a chord symbol at the start of each bar.
std::string leadSheetXml(const std::vector<std::string>& chords) {
    std::string xml = R"(<?xml version="1.0"?><score-partwise version="4.0"><part-list><score-part id="P1">)"
                      R"(<part-name>Melody</part-name></score-part></part-list><part id="P1">)";
    const char* steps = "CDEFGAB";
    // One measure per entry; an empty string makes a bar without a chord symbol.
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        xml += "<measure number=\"" + std::to_string(bar + 1) + "\">";
        // MusicXML attributes hold until changed, so the first measure sets them for the whole
        // part. With divisions 1 a duration of 1 is a quarter, and four fill the 4/4 bar.
        if (bar == 0)
            xml +=
                "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                "<clef><sign>G</sign><line>2</line></clef></attributes>";
        xml += chords[bar];
        // Each bar starts one scale step further on: C D E F, then D E F G. The octave stays 5, so
        // the melody has no low notes.
        for (int beat = 0; beat < 4; ++beat)
            xml += std::string("<note><pitch><step>") + steps[(bar + beat) % 7] +
                   "</step><octave>5</octave></pitch><duration>1</duration><type>quarter</type></note>";
        xml += "</measure>";
    }
    return xml + "</part></score-partwise>";
}

// The arguments go in as markup without escaping, so they must be plain MusicXML words such as "C"
// and "dominant".
std::string harmony(const char* root, const char* kind) {
    return std::string("<harmony><root><root-step>") + root + "</root-step></root><kind>" + kind + "</kind></harmony>";
}

// The pointers lead into p.notes, so the project must outlive the returned list.
std::vector<const Note*> leftHand(const Project& p) {
    std::vector<const Note*> out;
    for (const Note& n : p.notes)
        if (n.hand == Hand::L) out.push_back(&n);
    return out;
}

struct Editor {
    Translator translator = testing::englishTranslator();
    EditorState state{translator};
    Editor() {
        state.addInstrument(builtInInstrument(kButtonAccordionB));
        state.setInstrument(std::string(kButtonAccordionB));
    }
    // Hands the bytes over directly; no platform or stored file stands behind the path.
    void open(const std::string& xml) { openBytes(state, "/m/Lead.musicxml", toBytes(xml)); }
};

TEST(AccompanyCommand, ALeadSheetOpensThroughTheDialogWhichOffersItsLeftHandFromTheSymbols) {
    Editor e;
    e.open(leadSheetXml(
        {harmony("C", "major"), harmony("A", "minor-seventh"), harmony("F", "major"), harmony("G", "dominant")}));
    ASSERT_TRUE(e.state.dialogAs<dialog::Sources>()) << "a lead sheet asks before it opens";
    ASSERT_FALSE(e.state.project());

    // accompany keeps its default, which the left-hand notes below show to be on.
    SourcesChoice choice;
    choice.instrumentId = e.state.instrumentId();
    ProjectPtr accompanied = previewSources(e.state, choice);
    EXPECT_TRUE(offersAccompaniment(*accompanied));
    const std::vector<const Note*> left = leftHand(*accompanied);
    EXPECT_FALSE(left.empty()) << "ticked by default";
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](const Note* n) { return isAccompaniment(*n) && !n->ghost; }))
        << "an alternating bass is no change of harmony to bracket";
    EXPECT_EQ(previewSummary(e.state, *accompanied).hasErrors, false);

    choice.accompany = false;
    ProjectPtr plain = previewSources(e.state, choice);
    // The offer depends on the score, not on the choice, so it stands even with the accompaniment
    // turned off.
    EXPECT_TRUE(offersAccompaniment(*plain));
    EXPECT_TRUE(leftHand(*plain).empty());

    // What opens is what the dialog showed.
    choice.accompany = true;
    confirmSources(e.state, choice);
    ASSERT_TRUE(e.state.project());
    EXPECT_EQ(e.state.project()->notes, accompanied->notes);
    EXPECT_EQ(e.state.project()->issues.get(), accompanied->issues.get());

    // A score with its own left hand opens at once, as before.
    Editor piano;
    std::string xml = leadSheetXml({harmony("C", "major")});
    // 18 is the length of the octave element. Just the first note drops to octave 2 while the
    // chord symbol stays, so the low note is what lets this score open without asking.
    xml.replace(xml.find("<octave>5</octave>"), 18, "<octave>2</octave>");
    piano.open(xml);
    EXPECT_FALSE(piano.state.dialogAs<dialog::Sources>());
    EXPECT_TRUE(piano.state.project());
}

TEST(AccompanyCommand, WritesTheChosenBarsAsOneUndoStepOrSaysThereIsNothingToAccompany) {
    Editor e;
    // Bars without symbols open with no sources dialog, and asking to accompany them gives a
    // message instead of a dialog.
    e.open(leadSheetXml({"", "", ""}));
    ASSERT_TRUE(e.state.project());
    openAccompanyDialog(e.state);
    EXPECT_FALSE(e.state.dialogAs<dialog::Accompany>());
    EXPECT_EQ(e.state.message()->text, "No chord symbols to accompany.");

    e.open(leadSheetXml({harmony("C", "major"), harmony("F", "major"), harmony("G", "dominant")}));
    SourcesChoice plain;
    plain.instrumentId = e.state.instrumentId();
    // Opens the melody alone, so left-hand notes found later come from the accompaniment.
    plain.accompany = false;
    confirmSources(e.state, plain);
    ASSERT_TRUE(e.state.project());
    const ProjectPtr before = e.state.project();
    openAccompanyDialog(e.state);
    EXPECT_TRUE(e.state.dialogAs<dialog::Accompany>());

    // The selection's bars only: a note of bar 2 selected.
    const Tick bar = 4 * before->ppq;
    // Matches one note, on beat 2 of bar 2 at tick 5 * ppq. A note off the bar line shows that the
    // range grows to the whole bar: written notes may start from 4 * ppq up to, but not including,
    // 8 * ppq.
    for (const Note& n : before->notes)
        if (n.tick == bar + before->ppq) e.state.select({n.id}, SelectMode::Replace);
    ASSERT_TRUE(canAccompanySelection(e.state));
    AccompanyChoice choice;
    choice.range = AccompanyRange::SelectedBars;
    AccompanyPreview preview = previewAccompaniment(e.state, choice);
    // With no notes written, the loop over their ticks would pass without checking anything.
    ASSERT_GT(preview.result.notes, 0);
    EXPECT_EQ(preview.notesText, "Writes " + std::to_string(preview.result.notes) + " left-hand notes.");
    EXPECT_EQ(preview.summaryText, "After arranging: 0 errors, 0 warnings");
    for (const Note* n : leftHand(*preview.result.project)) {
        EXPECT_GE(n->tick, bar);
        EXPECT_LT(n->tick, 2 * bar);
    }

    accompanyCommand(e.state, choice);
    EXPECT_FALSE(e.state.dialogAs<dialog::Accompany>());
    EXPECT_EQ(e.state.project()->notes, preview.result.project->notes);
    EXPECT_EQ(e.state.message()->text,
              "Accompaniment written: " + std::to_string(preview.result.notes) + " left-hand notes");
    e.state.undo();
    // Compares pointers, so undo must bring back the same project object and not an equal copy.
    EXPECT_EQ(e.state.project(), before) << "one undo step back to the very project";
}

TEST(AccompanyCommand, ASymbolItCannotReadIsAWarningAtItsBar) {
    Editor e;
    e.open(leadSheetXml({harmony("C", "major"),
                         "<harmony><root><root-step>D</root-step></root>"
                         "<kind text=\"xyz\">other</kind></harmony>",
                         harmony("G", "major")}));
    ASSERT_TRUE(e.state.dialogAs<dialog::Sources>());
    SourcesChoice plain;
    plain.instrumentId = e.state.instrumentId();
    plain.accompany = false;
    ProjectPtr before = previewSources(e.state, plain);
    // The level check uses EXPECT because gtest's fatal ASSERT macros need a function that returns
    // void.
    auto unread = [](const Project& p) {
        std::vector<Tick> ticks;
        for (const ShownIssue& i : deriveFromProject(p).issues)
            if (i.code == "chord-symbol-unread") {
                EXPECT_EQ(i.level, IssueLevel::Warning);
                ticks.push_back(i.tick);
            }
        return ticks;
    };
    EXPECT_TRUE(unread(*before).empty()) << "nothing is left out before accompanying";
    // Works on the project directly, without dialog or state. C and G are readable, so the one
    // warning belongs to bar 2 and lands on its first tick, 4 * ppq.
    Accompaniment done = accompany(before, AccompanyOptions{});
    ASSERT_EQ(done.unreadable.size(), 1u) << done.unreadable.size();
    EXPECT_EQ(unread(*done.project), std::vector<Tick>{4 * before->ppq});
}

}  // namespace
}  // namespace plivora
