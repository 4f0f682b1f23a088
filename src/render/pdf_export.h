#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/progress.h"
#include "io/bytes.h"
#include "notation/notation.h"
#include "notation/score_header.h"
#include "project/print_settings.h"
#include "project/project.h"

namespace plivora::render {

// The engraved score as a vector PDF: A4 pages at 300 units per inch, the
// title block, tempo mark and copyright on the first page, page numbers on
// all, the music and text fonts embedded. The document info holds the title,
// the composer as author and the creator. `progress` hears of every page
// done. Needs a QGuiApplication.
Bytes exportPdf(const Notation& notation, const ScoreHeader& header, const PrintSettings& settings = {},
                const ProgressReport& progress = {});

// The project's score as a PDF, as the window and the command line write it:
// its notation with the header of its score information (the title falling
// back to the document's name; the header's fixed words in `language`), in
// the project's own print settings unless given. Runs without a display:
// when no application object exists it makes an offscreen one for the call.
Bytes pdfFile(const Project& project, const std::string& documentName, std::string_view language = "en",
              std::optional<PrintSettings> settings = std::nullopt, const ProgressReport& progress = {});

// Makes the offscreen application object fonts and the PDF writer need, unless
// there is one; it lives to the end of the program. Call it on the main thread
// before PDFs are drawn on others.
void ensureGuiApplication();

}  // namespace plivora::render
