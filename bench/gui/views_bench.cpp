// The editor's views on the offscreen platform, on the generated two-hand
// piece at the widest zoom (the most notes on screen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include <malloc.h>

#include <chrono>

#include "app/i18n/translations.h"
#include "app/shell/main_window.h"
#include "app/views/instrument_view.h"
#include "app/views/piano_roll.h"
#include "app/views/staff_view.h"
#include "arrange/arranger.h"
#include "generated_piece.h"

namespace plivora {
namespace {

// Heap in use by the process, in megabytes: unlike the resident size, it
// does not hide what reuses memory freed before.
double heapMb() { return static_cast<double>(mallinfo2().uordblks) / (1024 * 1024); }

struct Views {
    app::EditorController editor{app::loadTranslations()};
    app::MainWindow window{editor};
    app::PianoRoll* roll = nullptr;
    app::InstrumentViewWidget* instrument = nullptr;
    ProjectPtr piece;

    // At the widest zoom unless `defaultZoom`.
    explicit Views(std::size_t notes, bool defaultZoom = false) {
        piece = arrange(std::make_shared<const Project>(bench::generatedPiece(kButtonAccordionB, notes)));
        editor.openProject(piece, "Piece", std::nullopt);
        if (!defaultZoom) editor.update([](EditorState& s) { s.setPxPerBeat(EditorState::kMinPxPerBeat); });
        window.resize(1440, 900);
        window.show();
        roll = window.findChild<app::PianoRoll*>("pianoRoll");
        instrument = window.findChild<app::InstrumentViewWidget*>("instrumentView");
        QApplication::processEvents();
    }
    // Selects the notes of one stretch: both hands light several buttons.
    void selectStretch() {
        std::vector<int> ids;
        for (std::size_t i = piece->notes.size() / 2; i < piece->notes.size() && ids.size() < 8; ++i)
            ids.push_back(piece->notes[i].id);
        editor.select(ids, SelectMode::Replace);
    }
};

void BM_RollRepaintAfterScroll(benchmark::State& state) {
    Views v(static_cast<std::size_t>(state.range(0)));
    QScrollBar* bar = v.roll->horizontalScrollBar();
    int step = std::max(1, bar->maximum() / 97);
    for (auto _ : state) {
        bar->setValue((bar->value() + step) % std::max(1, bar->maximum()));
        v.roll->viewport()->repaint();
    }
}
BENCHMARK(BM_RollRepaintAfterScroll)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_InstrumentViewWithStates(benchmark::State& state) {
    Views v(static_cast<std::size_t>(state.range(0)));
    v.selectStretch();
    v.instrument->repaint();  // the body and the bare keyboards are cached from here on
    for (auto _ : state) v.instrument->repaint();
}
BENCHMARK(BM_InstrumentViewWithStates)->Arg(10000)->Unit(benchmark::kMillisecond);

// Staff tiles drawn anew: a change of the selection redraws every tile that
// exists (the visible ones and two on each side); the counter gives the time
// of one tile.
void BM_StaffTiles(benchmark::State& state) {
    Views v(static_cast<std::size_t>(state.range(0)));
    auto* staff = dynamic_cast<app::StaffView*>(v.roll->topLayer());
    QScrollBar* bar = v.roll->horizontalScrollBar();
    bar->setValue(bar->maximum() / 2);
    v.roll->viewport()->repaint();
    int id = v.piece->notes[v.piece->notes.size() / 2].id;
    int drawn = staff->tilesDrawn();
    auto start = std::chrono::steady_clock::now();
    bool on = false;
    for (auto _ : state) {
        on = !on;
        v.editor.select(on ? std::vector<int>{id} : std::vector<int>{}, SelectMode::Replace);
        v.roll->viewport()->repaint();
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    int tiles = staff->tilesDrawn() - drawn;
    state.counters["tiles"] = tiles;
    state.counters["ms_per_tile"] = tiles > 0 ? ms / tiles : 0;
}
BENCHMARK(BM_StaffTiles)->Arg(10000)->Unit(benchmark::kMillisecond);

// One frame of playback: the playhead moves, the roll follows and repaints,
// and the instrument shows the buttons of the new moment.
void BM_PlaybackFrame(benchmark::State& state) {
    Views v(static_cast<std::size_t>(state.range(0)));
    Tick end = v.piece->notes.back().tick;
    Tick tick = 0;
    for (auto _ : state) {
        tick = (tick + kPpq / 8) % std::max<Tick>(1, end);
        v.editor.setPlayhead(tick);
        v.roll->viewport()->repaint();
        v.instrument->repaint();
    }
}
BENCHMARK(BM_PlaybackFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

// A whole-window frame while the scrollbar is dragged through the piece at
// the default zoom: the roll moves some 200 pixels, the staff engraves the
// tiles that come into view, and every view of the window repaints.
void BM_WindowFrameWhileScrolling(benchmark::State& state) {
    Views v(static_cast<std::size_t>(state.range(0)), true);
    QScrollBar* bar = v.roll->horizontalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 200 > bar->maximum() ? 0 : bar->value() + 200);
        v.window.repaint();
    }
}
BENCHMARK(BM_WindowFrameWhileScrolling)->Arg(16600)->Unit(benchmark::kMillisecond);

// What the window's views add to the process for the whole piece, scrolled
// from end to end at the widest zoom.
void BM_ViewsMemory(benchmark::State& state) {
    for (auto _ : state) {
        app::EditorController editor(app::loadTranslations());
        ProjectPtr piece = arrange(std::make_shared<const Project>(
            bench::generatedPiece(kButtonAccordionB, static_cast<std::size_t>(state.range(0)))));
        editor.openProject(piece, "Piece", std::nullopt);
        editor.update([](EditorState& s) { s.setPxPerBeat(EditorState::kMinPxPerBeat); });
        editor.derived();
        double before = heapMb();
        {
            app::MainWindow window(editor);
            window.resize(1440, 900);
            window.show();
            QApplication::processEvents();
            auto* roll = window.findChild<app::PianoRoll*>("pianoRoll");
            QScrollBar* bar = roll->horizontalScrollBar();
            for (int i = 0; i <= 20; ++i) {
                bar->setValue(bar->maximum() * i / 20);
                roll->viewport()->repaint();
            }
            state.counters["views_MB"] = heapMb() - before;
        }
    }
}
BENCHMARK(BM_ViewsMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
