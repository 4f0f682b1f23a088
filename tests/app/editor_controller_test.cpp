// The controller tells exactly what the state's operations changed.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/i18n/translations.h"
#include "app/shell/editor_controller.h"
#include "core/editor/workflows/fake_platform.h"
#include "editor/view_models/shortcut_model.h"
#include "editor/workflows/open_workflow.h"
#include "support/midi_builder.h"

namespace plivora::app {
namespace {

// Builds a one-track file of three notes, pitches 72, 74 and 76, each held for the whole 96-tick
// beat before the next one starts.
Bytes song() {
    plivora::testing::MidiTrackBuilder t;
    for (int k = 0; k < 3; ++k) t.noteOn(0, 0, 72 + 2 * k).noteOff(96, 0, 72 + 2 * k);
    t.endOfTrack();
    return plivora::testing::midiFile(0, 96, {t});
}

// Spies on every signal of the controller.
struct Signals {
    // The spies are held by pointer because a QObject can be neither copied nor moved. The keys
    // are the names that given() returns.
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
    // A spy counts only from its construction on, so this must be built before the operation under
    // test runs.
    explicit Signals(EditorController& editor) {
        spies["project"] = std::make_unique<QSignalSpy>(&editor, &EditorController::projectChanged);
        spies["selection"] = std::make_unique<QSignalSpy>(&editor, &EditorController::selectionChanged);
        spies["playhead"] = std::make_unique<QSignalSpy>(&editor, &EditorController::playheadChanged);
        spies["message"] = std::make_unique<QSignalSpy>(&editor, &EditorController::messageChanged);
        spies["language"] = std::make_unique<QSignalSpy>(&editor, &EditorController::languageChanged);
        spies["view"] = std::make_unique<QSignalSpy>(&editor, &EditorController::viewChanged);
        spies["dialog"] = std::make_unique<QSignalSpy>(&editor, &EditorController::dialogChanged);
    }
    // The signals given since the last call, each once at most.
    std::set<std::string> given() {
        std::set<std::string> names;
        for (auto& [name, spy] : spies) {
            // A signal given twice fails here, but its name still goes into the result, so the
            // comparison with the expected set stays meaningful.
            EXPECT_LE(spy->count(), 1) << name << " is told once";
            if (spy->count() > 0) names.insert(name);
            // Without this, each later step would also be charged with the signals of the steps
            // before it.
            spy->clear();
        }
        return names;
    }
};

TEST(EditorController, EmitsExactlyTheSignalsOfWhatChanged) {
    EditorController editor(loadTranslations());
    plivora::testing::FakePlatform platform;
    platform.files["/m/Song.mid"] = song();
    Signals told(editor);

    using Names = std::set<std::string>;
    // The fake platform holds the read back until runPending(). By then update() has returned, so
    // the callback itself has to call changed() to let the controller compare and tell.
    editor.update([&](EditorState& s) { openPath(s, platform, "/m/Song.mid", [&] { editor.changed(); }); });
    EXPECT_EQ(told.given(), Names{}) << "nothing before the file is read";
    platform.runPending();
    ASSERT_TRUE(editor.project());
    // The MIDI file opens for the toolbar's instrument, so the view stays.
    EXPECT_EQ(told.given(), (Names{"project", "message"}));
    // The id is taken now because a later step deletes this note.
    const int first = editor.project()->notes.begin()->id;

    struct Step {
        const char* what;
        std::function<void()> act;
        Names expected;
    };
    // The steps share one editor and depend on their order: the deletion needs the selection made
    // by the first step, and the undo takes back that deletion.
    const Step steps[] = {
        {"the same selection twice",
         [&] {
             editor.select({first}, SelectMode::Replace);
             editor.select({first}, SelectMode::Replace);
         },
         {"selection"}},
        {"the zoom beyond its limit, twice",
         [&] {
             // Twice and three times the limit both end at the limit, so the second call finds the
             // value unchanged and the view is told once, not twice.
             editor.update([](EditorState& s) { s.setPxPerBeat(EditorState::kMaxPxPerBeat * 2); });
             editor.update([](EditorState& s) { s.setPxPerBeat(EditorState::kMaxPxPerBeat * 3); });
         },
         {"view"}},
        {"a dialog", [&] { editor.update([](EditorState& s) { s.openDialog(dialog::Fingering{}); }); }, {"dialog"}},
        {"its close", [&] { editor.update([](EditorState& s) { s.closeDialog(); }); }, {"dialog"}},
        {"an edit and a cleared selection, by key",
         [&] { editor.update([](EditorState& s) {
                   // The key acts on the note selected in the first step: it goes from the
                   // project, the selection empties, and a message reports it.
                   runShortcut(s, {ShortcutCommand::DeleteNotes, 0});
               }); },
         {"project", "selection", "message"}},
        {"undo, then a message",
         [&] {
             // The undo brings the note back but not its selection, so no selection signal is
             // expected. The one message counted is the error shown after it.
             editor.undo();
             editor.showMessage(MessageKind::Error, "broken");
         },
         {"project", "message"}},
        {"a language", [&] { editor.setLanguage("de"); }, {"language", "message"}},
        {"a command that changes nothing", [&] { editor.update([](EditorState&) {}); }, {}},
    };
    for (const Step& step : steps) {
        step.act();
        // given() also empties the spies, so it has to be called once per step, after the step has
        // acted.
        EXPECT_EQ(told.given(), step.expected) << step.what;
    }
}

}  // namespace
}  // namespace plivora::app
