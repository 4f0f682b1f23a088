// Answers that come after the editor's state is gone: the window closed while
// a dialog, a disk, LilyPond or the library was still working.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/editor/workflows/fake_platform.h"
#include "editor/workflows/export_commands.h"
#include "editor/workflows/file_commands.h"
#include "editor/workflows/library_commands.h"
#include "editor/workflows/open_workflow.h"
#include "support/english_translator.h"
#include "support/midi_builder.h"

namespace plivora {
namespace {

using testing::FakePlatform;

// A client that keeps its answer until told to give it.
struct WaitingClient : HttpClient {
    // The callbacks of requests that have been posted but not yet answered.
    std::vector<Done> waiting;
    void post(const HttpRequest&, Done done) override { waiting.push_back(std::move(done)); }
    void answer() {
        // The list is swapped for an empty one before the loop, so each callback is answered once,
        // and one that posts again adds to the new list instead of the one being walked.
        for (Done& done : std::exchange(waiting, {})) done(HttpResponse::answer(200, R"({"ok": true, "id": 7})"));
    }
};

// One track with two notes at once. A single track opens without the staves dialog, and the helper
// that opens a project below depends on that.
Bytes song() {
    testing::MidiTrackBuilder track;
    track.noteOn(0, 0, 64).noteOff(96, 0, 64).noteOn(0, 0, 40).noteOff(96, 0, 40).endOfTrack();
    return testing::midiFile(0, 96, {track});
}

TEST(LateAnswers, AnAnswerAfterTheStateIsGoneDoesNothing) {
    const Translator t = testing::englishTranslator();
    FakePlatform platform;
    platform.files["/music/Song.mid"] = song();
    platform.openAnswer = "/music/Song.mid";
    platform.saveAnswer = "/music/Saved.accproj";
    platform.unsavedAnswer = UnsavedChoice::Save;
    WaitingClient client;
    // The open is run to its end with no callback, so that only the operation under test is still
    // waiting afterwards. A failed ASSERT leaves this lambda but not the test around it.
    auto opened = [&](EditorState& s) {
        openPath(s, platform, "/music/Song.mid", nullptr);
        platform.runPending();
        ASSERT_TRUE(s.project());
    };
    using Told = std::function<void()>;
    struct Wait {
        const char* what;
        std::function<void(EditorState&, Told)> start;
    };
    // Each entry starts one operation and leaves it waiting. Those that need a project open one
    // first.
    const Wait waits[] = {
        {"a file read", [&](EditorState& s, Told told) { openPath(s, platform, "/music/Song.mid", told); }},
        {"the open dialog", [&](EditorState& s, Told told) { openFromDialog(s, platform, told); }},
        {"a LilyPond run", [&](EditorState& s, Told told) { openLilyPondInEditor(s, platform, "/music/a.ly", told); }},
        {"the save dialog",
         [&](EditorState& s, Told told) {
             opened(s);
             saveProject(s, platform, true, told);
         }},
        {"the unsaved-changes question",
         [&](EditorState& s, Told told) {
             opened(s);
             // The new project equals the old one, but applying it counts as an edit, which gives
             // confirmDiscard unsaved changes to ask about. The same counter is passed for both
             // callbacks, so a late call to either would be noticed.
             s.applyEdit(std::make_shared<const Project>(*s.project()));
             confirmDiscard(s, platform, told, [told](bool) { told(); });
         }},
        {"a score export",
         [&](EditorState& s, Told told) {
             opened(s);
             exportScoreCommand(
                 s, platform, SaveKind::MusicXml,
                 [](const Project&, const ProgressReport&) { return toBytes("<score/>"); }, told);
         }},
        {"the library",
         [&](EditorState& s, Told told) {
             opened(s);
             sendToLibrary(
                 s, client, std::string("token"), "https://example.org", "", [told](bool) { told(); },
                 std::chrono::seconds(5));
         }},
    };
    for (const Wait& wait : waits) {
        auto state = std::make_unique<EditorState>(t);
        int told = 0;
        wait.start(*state, [&told] { ++told; });
        // Some operations report at once, as the LilyPond run does to show that it has started.
        // The count is therefore compared with its value after the start, not with zero.
        const int before = told;
        // The state has to go before the answers are let through. The platform and the client
        // outlive it, and both are emptied before the next round, so no old answer meets the next
        // case.
        state.reset();
        platform.runPending();
        client.answer();
        EXPECT_EQ(told, before) << wait.what << ": no one is told of a state that is gone";
    }

    // While the state lives, the same answers arrive.
    EditorState state(t);
    // Without this part the test would also pass if the callbacks were never called at all.
    int told = 0;
    openFromDialog(state, platform, [&told] { ++told; });
    platform.runPending();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(state.project());
}

}  // namespace
}  // namespace plivora
