#pragma once

#include "io/bytes.h"
#include "notation/notation.h"
#include "notation/score_header.h"
#include "project/print_settings.h"

namespace plivora::render {

// The engraved score as a vector PDF: A4 pages at 300 units per inch, the
// title block, tempo mark and copyright on the first page, page numbers on
// all, the music and text fonts embedded. The document info holds the title,
// the composer as author and the creator. Needs a QGuiApplication.
Bytes exportPdf(const Notation& notation, const ScoreHeader& header, const PrintSettings& settings = {});

}  // namespace plivora::render
