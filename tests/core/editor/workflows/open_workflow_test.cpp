/*
 * Opens files by path, without a dialog, and checks what the editor state holds before and after
 * the platform has done the reading. A good file gives a project in which each note has an
 * assignment, while a bad or missing one gives an error message and changes neither project nor
 * name.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/editor/workflows/fake_platform.h"
#include "editor/workflows/open_workflow.h"
#include "support/english_translator.h"
#include "support/midi_builder.h"

namespace plivora {
namespace {

using testing::FakePlatform;

TEST(OpenWorkflow, ImportsWithoutBlockingAndReportsFailures) {
    Translator t = testing::englishTranslator();
    EditorState state(t);
    FakePlatform platform;
    testing::MidiTrackBuilder track;
    // Two notes at the same tick in a single track, so the file opens at once without asking about
    // staves.
    track.noteOn(0, 0, 64).noteOff(96, 0, 64).noteOn(0, 0, 40).noteOff(96, 0, 40).endOfTrack();
    platform.files["/music/Song.mid"] = testing::midiFile(0, 96, {track});
    int changes = 0;
    openPath(state, platform, "/music/Song.mid", [&] { ++changes; });
    EXPECT_FALSE(state.project());  // nothing happens until the file has been read
    platform.runPending();
    ASSERT_TRUE(state.project());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.fileName(), "Song");
    EXPECT_FALSE(state.filePath());
    EXPECT_EQ(state.message()->text, "Opened: 2 notes");
    for (const Note& n : state.project()->notes) EXPECT_TRUE(n.assignment);

    ProjectPtr before = state.project();
    platform.files["/music/bad.mid"] = toBytes("not a midi file");
    // The first path is read but is not MIDI, and the second is not among the platform's files.
    for (const char* path : {"/music/bad.mid", "/music/missing.mid"}) {
        openPath(state, platform, path, [&] { ++changes; });
        platform.runPending();
        EXPECT_EQ(state.project(), before);
        EXPECT_EQ(state.message()->kind, MessageKind::Error);
        // Searching backwards from position 0 can only match at the start, so this checks how the
        // message begins and leaves room for details after it.
        EXPECT_EQ(state.message()->text.rfind("Could not open the file.", 0), 0u);
    }
    EXPECT_EQ(state.fileName(), "Song");
}

}  // namespace
}  // namespace plivora
