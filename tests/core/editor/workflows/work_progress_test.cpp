// Long work on the interface thread tells the window how far it has come
// before the event loop is back; quick commands tell nothing.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "core/editor/workflows/fake_platform.h"
#include "editor/workflows/export_commands.h"
#include "editor/workflows/file_commands.h"
#include "editor/workflows/open_workflow.h"
#include "editor/workflows/toolbar_commands.h"
#include "support/english_translator.h"
#include "support/midi_builder.h"

namespace plivora {
namespace {

using Report = std::pair<std::size_t, std::size_t>;

// A whole editor on a fake platform that records progress reports. state is built from translator,
// so translator has to be declared first. The progress callback holds this, so an Editor must stay
// where it was constructed: the reports of a copy would land in the first one.
struct Editor {
    Translator translator = testing::englishTranslator();
    EditorState state{translator};
    testing::FakePlatform platform;
    DerivedData derived;
    std::vector<Report> reports;

    // Times are deltas at 96 ticks a quarter, so the melody is two quarters in a row and the bass
    // one half note under them. Two.mid puts them on separate tracks for the case that has to
    // confirm its staves.
    Editor() {
        testing::MidiTrackBuilder melody, bass;
        melody.name("Melody").noteOn(0, 0, 72).noteOff(96, 0, 72).noteOn(0, 0, 74).noteOff(96, 0, 74).endOfTrack();
        bass.name("Bass").noteOn(0, 1, 36).noteOff(192, 1, 36).endOfTrack();
        platform.files["/m/Song.mid"] = testing::midiFile(0, 96, {melody});
        platform.files["/m/Two.mid"] = testing::midiFile(1, 96, {melody, bass});
        state.setProgressShown([this](std::size_t done, std::size_t total) { reports.emplace_back(done, total); });
    }
    // runPending carries out what openPath queued; without it a caller could go on before the
    // project is there.
    void open(const std::string& path) {
        openPath(state, platform, path, [] {});
        platform.runPending();
    }
};

TEST(WorkProgress, LongCommandsSayTheyAreWorkingAndQuickOnesDoNot) {
    // before brings the editor to the starting state and its reports are thrown away; only what
    // command reports is judged.
    struct Case {
        const char* name;
        std::function<void(Editor&)> before;
        std::function<void(Editor&)> command;
        bool working;
    };
    auto song = [](Editor& e) { e.open("/m/Song.mid"); };
    const Case cases[] = {
        {"opening a file", {}, [](Editor& e) { e.open("/m/Song.mid"); }, true},
        {"a file that cannot be read", {}, [](Editor& e) { e.open("/m/Missing.mid"); }, false},
        {"confirming the staves", [](Editor& e) { e.open("/m/Two.mid"); },
         [](Editor& e) {
             confirmSources(e.state, SourcesChoice{{}, std::string(kPianoAccordion), LeftSystem::Auto, false, true});
         },
         true},
        {"arranging anew", song, [](Editor& e) { rearrangeCommand(e.state); }, true},
        {"another instrument", song,
         [](Editor& e) {
             // The catalogue's second instrument: the song opened on its first.
             chooseInstrument(e.state, e.state.instrumentOrder().at(1));
         },
         true},
        {"another left-hand system", song, [](Editor& e) { chooseLeftSystem(e.state, LeftSystem::Free); }, true},
        {"the player file", song,
         [](Editor& e) {
             ScoreInfo info = scoreInfoOf(*e.state.project(), "en");
             info.title = "Waltz";
             info.composer = "Anna";
             e.state.applyEdit(applyScoreInfo(e.state.project(), info));
             // The edit just made is preparation, so its reports, if any, must not pass for the
             // export's.
             e.reports.clear();
             exportForPlayerCommand(e.state, e.platform, ExportKind::File, nullptr, e.derived, [] {});
         },
         true},
        {"selecting", song, [](Editor& e) { e.state.select({e.state.project()->notes[0].id}, SelectMode::Replace); },
         false},
        {"zooming", song, [](Editor& e) { e.state.setPxPerBeat(96); }, false},
    };
    for (const Case& c : cases) {
        Editor e;
        // An empty std::function throws when called, and the cases that open the file themselves
        // have no preparation.
        if (c.before) c.before(e);
        e.reports.clear();
        c.command(e);
        if (c.working) {
            // ASSERT rather than EXPECT, since front() of an empty vector is undefined. The first
            // report is 0 of 0: work has begun, with no total given yet.
            ASSERT_FALSE(e.reports.empty()) << c.name;
            EXPECT_EQ(e.reports.front(), Report(0, 0)) << c.name;
        } else {
            EXPECT_TRUE(e.reports.empty()) << c.name;
        }
    }
}

// An export's file is made with the state's progress: the window hears the
// maker's own steps after the start.
TEST(WorkProgress, ExportsHandTheProgressToTheFileMaker) {
    for (SaveKind kind : {SaveKind::Pdf, SaveKind::Wav}) {
        Editor e;
        e.open("/m/Song.mid");
        e.reports.clear();
        e.platform.saveAnswer = kind == SaveKind::Pdf ? "/out/Song.pdf" : "/out/Song.wav";
        // Takes the place of a real file maker with two steps of its own, so the expected list is
        // the start at 0 of 0, then 1 of 2 and 2 of 2.
        ScoreFileMaker make = [](const Project&, const ProgressReport& progress) {
            tellProgress(progress, 1, 2);
            tellProgress(progress, 2, 2);
            return toBytes("file");
        };
        if (kind == SaveKind::Pdf)
            exportScoreCommand(e.state, e.platform, kind, make, [] {});
        else
            exportSoundCommand(e.state, e.platform, kind, make, [] {});
        e.platform.runPending();
        EXPECT_EQ(e.reports, (std::vector<Report>{{0, 0}, {1, 2}, {2, 2}})) << static_cast<int>(kind);
        EXPECT_EQ(e.platform.files.at(*e.platform.saveAnswer), toBytes("file"));
    }
}

}  // namespace
}  // namespace plivora
