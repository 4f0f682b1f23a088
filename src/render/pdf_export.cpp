/*
 * Produces the score as PDF bytes in memory. pdfFile() sees to an application object and derives
 * notation, header and settings from the project; exportPdf() plans the pages, has them painted
 * and then adds the composer to the finished bytes. Painting walks the planned systems in order
 * and closes a page when the next system lies on a later one. Positions are in units of the
 * writer's resolution, shared by the page plan and the drawing code.
 */
#include "render/pdf_export.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include "base/error.h"
#include "engrave/glyphs.h"
#include "engrave/page_layout.h"
#include "engrave/render_score.h"
#include "notation/notation_for_project.h"
#include "render/painter_surface.h"
#include "render/pdf_document_info.h"

namespace plivora::render {

namespace {

constexpr double kCentreX = kPageWidth / 2;
const Colour kBlack{0, 0, 0, 1};

// The weight is a request: PainterSurface draws the regular face whatever is passed.
TextStyle serif(double size, int weight = 400) { return {FontRole::Serif, size, weight}; }

// One line, or none for a text of blanks.
std::string oneLine(const std::string& text) {
    std::vector<std::string> lines = printedLines(text, 1);
    return lines.empty() ? std::string() : lines.front();
}

void drawTitleBlock(PainterSurface& s, const ScoreHeader& h) {
    const double top = kPageMargin;
    s.setFill(kBlack);
    if (std::string title = oneLine(h.title); !title.empty())
        s.text({kCentreX, top + 90}, title, serif(96, 600), TextAlign::Centre);
    if (h.subtitle) s.text({kCentreX, top + 170}, oneLine(*h.subtitle), serif(52), TextAlign::Centre);
    if (!h.composer) return;
    // A second composer line ("arr. ...") still ends above the title block's foot.
    double baseline = top + 190 + (h.subtitle ? 70 : 0);
    // The first line sits at top + 190, or top + 260 under a subtitle, and a second one 50 lower.
    for (const std::string& line : printedLines(*h.composer, 2)) {
        s.text({kPageWidth - kPageMargin, baseline}, line, serif(44), TextAlign::Right);
        baseline += 50;
    }
}

void drawTempoMark(PainterSurface& s, const TempoMark& tempo, double baseline) {
    s.setFill(kBlack);
    double x = kPageMargin;
    if (!tempo.words.empty()) {
        s.text({x, baseline}, tempo.words, serif(50, 600), TextAlign::Left);
        // Moves the note symbol past the words plus a gap; without words it starts at the page
        // margin.
        x += s.textWidth(tempo.words, serif(50, 600)) + 1.2 * kPageSpace;
    }
    if (!tempo.bpm) return;
    s.text({x, baseline}, glyph::text(glyph::kQuarterNoteUp), {FontRole::Music, 3.2 * kPageSpace, 400},
           TextAlign::Left);
    // The tempo is printed as a whole number: 92.6 gives "= 93".
    s.text({x + 1.9 * kPageSpace, baseline}, "= " + std::to_string(std::lround(*tempo.bpm)), serif(46, 600),
           TextAlign::Left);
}

void finishPage(PainterSurface& s, const PagePlan& plan, int page) {
    s.setFill(kBlack);
    s.text({kCentreX, kPageNumberBaseline}, std::to_string(page + 1), serif(40), TextAlign::Centre);
    if (page != 0) return;
    // Counts back from the last line, which stands on kCopyrightBaseline: three lines start two
    // steps above it.
    double baseline = kCopyrightBaseline - kCopyrightLineStep * (static_cast<double>(plan.copyright.size()) - 1);
    for (const std::string& line : plan.copyright) {
        s.text({kCentreX, baseline}, line, serif(kCopyrightSize), TextAlign::Centre);
        baseline += kCopyrightLineStep;
    }
}

void paintPages(QPdfWriter& writer, const Notation& notation, const ScoreHeader& header, const PagePlan& plan,
                const PrintSettings& settings, const ProgressReport& progress) {
    // At least one, since a plan without systems still yields a page with the title block.
    const auto pages = static_cast<std::size_t>(std::max(1, plan.pages));
    QPainter painter(&writer);
    PainterSurface surface(painter, &scoreFonts());
    drawTitleBlock(surface, header);
    int page = 0;
    for (std::size_t i = 0; i < plan.systems.size(); ++i) {
        const PlacedSystem& placed = plan.systems[i];
        // Relies on the systems being sorted by page. A page that is passed over without a system
        // still gets its number.
        while (page < placed.page) {
            // The old value goes to finishPage(), and the raised one is then the count of finished
            // pages to report.
            finishPage(surface, plan, page++);
            tellProgress(progress, static_cast<std::size_t>(page), pages);
            writer.newPage();
        }
        renderScore(surface, notation, printedRect(placed), printedSystemOptions(plan, placed, settings));
        // Stands 3.4 staff spaces above the level that lies extents.above spaces below the
        // system's top. With 8 spaces above and a space of 20, that is 92 units below the top.
        if (i == 0) drawTempoMark(surface, header.tempo, placed.top + (placed.extents.above - 3.4) * plan.space);
    }
    // The loop closes a page just when a later system needs the next, so the last one is still
    // open here.
    finishPage(surface, plan, page);
    painter.end();
    tellProgress(progress, pages, pages);
}

// A GUI application on the offscreen platform: fonts and the PDF writer need
// one, not a display. It keeps its arguments for its life.
std::unique_ptr<QGuiApplication> offscreenApplication() {
    static int argc = 3;
    static char name[] = "plivora", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

Bytes exportPdf(const Notation& notation, const ScoreHeader& header, const PrintSettings& settings,
                const ProgressReport& progress) {
    scoreFonts();  // fails before anything is written when a font is missing
    PagePlan plan = planPages(notation, header, settings);
    QByteArray data;
    {
        // The scope ends the writer and then the buffer, in reverse order of declaration, before
        // `data` is read below.
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Makes one painter unit 1/300 inch, the measure the page plan uses.
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Puts the origin at the corner of the sheet; the layout brings its own margins.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QString::fromStdString(header.title));
        writer.setCreator("Plivora 0.2.0");
        paintPages(writer, notation, header, plan, settings, progress);
    }
    // An unexpected PDF layout costs the author entry but not the export, as the bytes then come
    // back unchanged.
    if (header.composer) data = withPdfAuthor(data, QString::fromStdString(*header.composer));
    return Bytes(data.begin(), data.end());
}

void ensureGuiApplication() {
    // An application object that exists already is left alone, so a repeated call does nothing.
    if (QCoreApplication::instance()) return;
    // Kept to the end of the program, which takes it away with the process.
    static_cast<void>(offscreenApplication().release());
}

Bytes pdfFile(const Project& project, const std::string& documentName, std::string_view language,
              std::optional<PrintSettings> settings, const ProgressReport& progress) {
    // Declared outside the branch so that it lives until the export has returned its bytes.
    std::unique_ptr<QGuiApplication> own;
    if (!QCoreApplication::instance())
        own = offscreenApplication();
    else if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Error("no-display", "the PDF needs a graphical application object");
    // The caller's settings come first, then the project's own, then the defaults.
    return exportPdf(notationForProject(project), scoreHeaderFor(project, language, documentName),
                     settings.value_or(project.print.value_or(PrintSettings{})), progress);
}

}  // namespace plivora::render
