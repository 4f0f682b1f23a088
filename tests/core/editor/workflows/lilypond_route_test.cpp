/*
 * Follows a .ly file from its name to an opened project, by way of the event text that a LilyPond
 * run gives back. lilypondScore turns a run's result into a score or throws an ImportError, and
 * the other routes report the same error codes. The editor's route goes through the platform and
 * answers later, so those tests need runPending. The command line's route calls a function that
 * returns the result directly. The last test checks what the user sees meanwhile: the running
 * import, the message and the dialog.
 */
#include <gtest/gtest.h>

#include "core/editor/workflows/fake_platform.h"
#include "editor/workflows/lilypond_route.h"
#include "editor/workflows/open_workflow.h"
#include "open/open_flow.h"
#include "support/english_translator.h"

namespace plivora {
namespace {

using testing::englishTranslator;

// One record to a line with its fields split by tabs. The two staff records become two sources,
// the two note records two notes, and the title record the project's title.
const char* kEvents =
    "0/1 0/1\tscore\t1\n0/1 0/1\ttitle\tSong\n0/1 0/1\tstaff\t1\t1\tPiano\t\n0/1 0/1\tnote\t1\t1\t72\t1/4\t-\t0\n"
    "0/1 0/1\tstaff\t2\t1\tPiano\t\n0/1 0/1\tnote\t2\t2\t48\t1/4\t-\t0\n";

TEST(LilyPondRoute, OnlyLyNamesTakeIt) {
    // Upper and lower case are treated alike, and only the last suffix counts: "dir.mid/x.Ly"
    // passes in spite of its folder, while "a.ily" fails although it ends in the same two letters.
    for (const char* name : {"a.ly", "Song.LY", "dir.mid/x.Ly"}) EXPECT_TRUE(isLilyPondSource(name)) << name;
    for (const char* name : {"ly", "a.lyx", "a.ily", "a.mid", "ly.mid"}) EXPECT_FALSE(isLilyPondSource(name)) << name;
}

TEST(LilyPondRoute, RunnerTextsBecomeLilyPondErrors) {
    struct Case {
        LilyPondResult result;
        std::string code, detail;
    };
    // A failed run with no text of its own gets a fixed sentence, and a run that succeeds with
    // empty output is still an error. A stopped run counts as failed here, because this function
    // can only return a score or throw. importLilyPond below reports it as Cancelled instead.
    const Case cases[] = {
        {LilyPondResult::notInstalled(), "not-installed", ""},
        {LilyPondResult::failed("x.ly:2:11: error: syntax error"), "failed", "x.ly:2:11: error: syntax error"},
        {LilyPondResult::failed(""), "failed", "LilyPond could not process the file"},
        {LilyPondResult::done(""), "no-notes", "LilyPond produced no notes"},
        {LilyPondResult::cancelled(), "failed", "the LilyPond run was stopped"},
    };
    for (const Case& c : cases) {
        try {
            lilypondScore(c.result);
            // Reaching this line means nothing was thrown. The failure is recorded without leaving
            // the loop, so the other cases still run.
            ADD_FAILURE() << c.code;
        } catch (const ImportError& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.kind(), ImportErrorKind::LilyPond);
            // An empty detail in the table means that the text is not checked, not that it must be
            // empty.
            if (!c.detail.empty()) {
                EXPECT_EQ(e.detail(), c.detail);
            }
        }
    }
}

TEST(LilyPondRoute, EditorRunsLilyPondThroughThePlatform) {
    testing::FakePlatform platform;
    platform.lilypondAnswer = LilyPondResult::done(kEvents);
    std::vector<LilyPondImport> answers;
    importLilyPond(platform, "/music/Song.ly", [&](LilyPondImport r) { answers.push_back(std::move(r)); });
    EXPECT_TRUE(answers.empty()) << "the answer comes later";
    platform.runPending();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(platform.lilypondRuns, std::vector<std::string>{"/music/Song.ly"});
    ASSERT_EQ(answers[0].status, FileStatus::Done);
    EXPECT_EQ(answers[0].score->notes.size(), 2u);

    // The score then opens like any import: two staves ask for hands.
    OpenRequest request;
    // The score has already been read, so the request needs neither a path nor a way to run
    // LilyPond. The name still counts: without its suffix it becomes the document's name.
    request.name = "Song.ly";
    request.instrument = builtInInstrument(kPianoAccordion);
    OpenedDocument doc = openImportedScore(request, *answers[0].score);
    EXPECT_TRUE(doc.needsHands);
    EXPECT_EQ(doc.name, "Song");
    EXPECT_EQ(doc.project->sources.size(), 2u);

    platform.lilypondAnswer = LilyPondResult::notInstalled();
    importLilyPond(platform, "/music/Other.ly", [&](LilyPondImport r) { answers.push_back(std::move(r)); });
    platform.runPending();
    ASSERT_EQ(answers.back().status, FileStatus::Failed);
    EXPECT_EQ(answers.back().error->code(), "not-installed");

    // A cancelled run is no failure: nothing to report.
    importLilyPond(platform, "/music/Long.ly", [&](LilyPondImport r) { answers.push_back(std::move(r)); });
    // The run is stopped while it is still waiting. The fake is still set to answer "not
    // installed" from the step before, so the Cancelled status shows that the stop wins over the
    // prepared answer.
    platform.cancelLilyPond();
    platform.runPending();
    EXPECT_EQ(answers.back().status, FileStatus::Cancelled);
    EXPECT_FALSE(answers.back().error);
}

TEST(LilyPondRoute, CommandLineRunsTheSameRouteAndWaits) {
    OpenRequest request;
    request.name = "Song.ly";
    request.path = "/music/Song.ly";
    request.instrument = builtInInstrument(kPianoAccordion);
    // No dialog can ask here, so the hands are chosen automatically and the two staves come back
    // already arranged, where the editor's route above asked for hands.
    request.hands = HandsChoice::Automatic;
    std::vector<std::string> runs;
    // This function returns its result directly, so openDocument has the events before it goes on
    // and needs no callback.
    request.runLilyPond = [&](const std::string& path) {
        runs.push_back(path);
        return LilyPondResult::done(kEvents);
    };
    OpenedDocument doc = openDocument(request);
    EXPECT_EQ(runs, std::vector<std::string>{"/music/Song.ly"});
    EXPECT_TRUE(doc.arranged);
    EXPECT_EQ(doc.project->meta.title, LocalizedName::both("Song"));
    EXPECT_EQ(doc.project->notes.size(), 2u);

    // The runner's text has to arrive unchanged as the error's detail, next to the code that names
    // the kind of failure.
    request.runLilyPond = [](const std::string&) { return LilyPondResult::failed("boom"); };
    try {
        openDocument(request);
        ADD_FAILURE();
    } catch (const ImportError& e) {
        EXPECT_EQ(e.code(), "failed");
        EXPECT_EQ(e.detail(), "boom");
    }
}

TEST(LilyPondRoute, EditorShowsTheRunAndItsOutcome) {
    Translator translator = englishTranslator();
    EditorState state(translator);
    testing::FakePlatform platform;
    int changes = 0;
    auto changed = [&] { ++changes; };
    // With a single staff there is nothing to ask about, so the score opens at once. It has no
    // title record either, and the name comes from the file, "Tune".
    const char* oneStaff = "0/1 0/1\tscore\t1\n0/1 0/1\tnote\t1\t1\t72\t1/4\t-\t0\n";

    platform.lilypondAnswer = LilyPondResult::done(oneStaff);
    openLilyPondInEditor(state, platform, "/music/Tune.ly", changed);
    EXPECT_EQ(state.importing(), "Tune.ly") << "the window shows the run";
    // The callback comes twice for one run: once when it starts, so the window can show it, and
    // once when it ends, which makes the two counted below.
    EXPECT_EQ(changes, 1);
    platform.runPending();
    EXPECT_FALSE(state.importing());
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(state.project());
    EXPECT_EQ(state.fileName(), "Tune");
    EXPECT_FALSE(state.filePath()) << "Save of an import asks where to";
    EXPECT_EQ(state.message(), (Message{MessageKind::Info, "Opened: 1 note"}));
    ProjectPtr opened = state.project();

    struct Case {
        LilyPondResult answer;
        std::string message;
    };
    // The message is chosen by the error's code and does not repeat LilyPond's own output, so
    // "x.ly:1: error" is not shown. The last case has a score record but no notes.
    const Case failures[] = {
        {LilyPondResult::notInstalled(), translator.text("error.lilypond.not-installed")},
        {LilyPondResult::failed("x.ly:1: error"),
         "LilyPond could not process this file. Check that it compiles in LilyPond."},
        {LilyPondResult::done("0/1 0/1\tscore\t1\n"), "LilyPond found no notes in this file."},
    };
    for (const Case& c : failures) {
        platform.lilypondAnswer = c.answer;
        openLilyPondInEditor(state, platform, "/music/Bad.ly", changed);
        platform.runPending();
        EXPECT_EQ(state.message(), (Message{MessageKind::Error, c.message}));
        EXPECT_EQ(state.project(), opened) << "the present project stays";
        EXPECT_EQ(state.fileName(), "Tune");
    }
    // The first case above takes its expected text from the translator too. If the key were
    // missing and came back as its own text, both sides would still agree, and this check rules
    // that out.
    EXPECT_NE(translator.text("error.lilypond.not-installed"), "error.lilypond.not-installed");

    // Stopped by the user: no message, nothing opened, the run no longer shown.
    state.clearMessage();
    openLilyPondInEditor(state, platform, "/music/Long.ly", changed);
    platform.cancelLilyPond();
    platform.runPending();
    EXPECT_FALSE(state.importing());
    EXPECT_FALSE(state.message());
    EXPECT_EQ(state.project(), opened);

    // Two staves: the staves-and-hands dialog decides, before anything opens.
    platform.lilypondAnswer = LilyPondResult::done(kEvents);
    openLilyPondInEditor(state, platform, "/music/Song.ly", changed);
    platform.runPending();
    ASSERT_TRUE(state.dialogAs<dialog::Sources>());
    EXPECT_TRUE(state.dialogAs<dialog::Sources>()->importing);
    EXPECT_EQ(state.dialogAs<dialog::Sources>()->name, "Song");
    EXPECT_EQ(state.dialogAs<dialog::Sources>()->project->notes.size(), 2u);
    EXPECT_EQ(state.project(), opened) << "nothing opens before the dialog is confirmed";
}

}  // namespace
}  // namespace plivora
