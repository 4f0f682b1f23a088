#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/bytes.h"
#include "project/print_settings.h"
#include "project/project.h"

namespace plivora::cli {

// The score of the project as MusicXML, UTF-8: its notation, with the title,
// composer and tempo of its score information (the title falling back to the
// document's name), as the editor's Export score command writes it; the
// header's fixed words are in `language`.
Bytes musicXmlFile(const Project& project, const std::string& documentName, std::string_view language = "en",
                   std::optional<PrintSettings> settings = std::nullopt);

// The engraved score as a PDF, with the same header. Runs without a display:
// when no application object exists it makes an offscreen one for the call.
// The print settings are the project's own unless given.
Bytes pdfFile(const Project& project, const std::string& documentName, std::string_view language = "en",
              std::optional<PrintSettings> settings = std::nullopt);

// Makes the offscreen application object fonts and the PDF writer need, unless
// there is one; it lives to the end of the program. Call it on the main thread
// before PDFs are drawn on others.
void ensureGuiApplication();

}  // namespace plivora::cli
