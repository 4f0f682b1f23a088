// The printed score of an arranged piece, from the project to the PDF's bytes:
// the notation, the page layout, the engraving and the PDF writer together.
#include <benchmark/benchmark.h>

#include <map>

#include "arrange/arranger.h"
#include "engrave/page_layout.h"
#include "generated_piece.h"
#include "notation/notation_for_project.h"
#include "render/pdf_export.h"

namespace plivora {
namespace {

using bench::arrangedPiece;

void BM_ProjectToPdf(benchmark::State& state) {
    const Project& piece = arrangedPiece(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        Bytes pdf = render::pdfFile(piece, "Generated piece");
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf);
    }
    int pages = planPages(notationForProject(piece), {}).pages;
    state.counters["pages"] = pages;
    state.counters["KB_per_page"] = static_cast<double>(bytes) / 1024.0 / pages;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProjectToPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
