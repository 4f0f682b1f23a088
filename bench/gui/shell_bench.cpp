// Interface benchmarks on Qt's offscreen platform: from a user's action to
// the repainted widgets.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>

#include "app/i18n/translations.h"
#include "app/shell/main_window.h"
#include "app/shell/style.h"
#include "arrange/arranger.h"
#include "generated_piece.h"

namespace plivora {
namespace {

// A click on a finger button of the panel for a note of the 10,000-note
// piece: the edit, the arrangement, the derived data, and the panel painted.
void BM_FingerClickToRepaintedPanel(benchmark::State& state) {
    app::EditorController editor(app::loadTranslations());
    app::MainWindow window(editor);
    window.resize(1440, 900);
    window.show();
    ProjectPtr piece = arrange(std::make_shared<const Project>(
        bench::generatedPiece(kButtonAccordionB, static_cast<std::size_t>(state.range(0)))));
    editor.openProject(piece, "Piece", std::nullopt);
    int id = piece->notes[piece->notes.size() / 2].id;
    editor.select({id}, SelectMode::Replace);
    auto* panel = window.findChild<QScrollArea*>("selectionPanel");
    QPushButton* fingers[2] = {window.findChild<QPushButton*>("finger2"), window.findChild<QPushButton*>("finger3")};
    QApplication::processEvents();
    int k = 0;
    for (auto _ : state) {
        fingers[k++ % 2]->click();
        panel->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FingerClickToRepaintedPanel)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    application.setStyle("Fusion");
    application.setStyleSheet(plivora::app::style::styleSheet());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
