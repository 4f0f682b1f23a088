#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/bytes.h"
#include "project/print_settings.h"
#include "project/project.h"

namespace plivora {

// The score of the project as MusicXML, UTF-8: its notation, with the title,
// composer and tempo of its score information (the title falling back to the
// document's name); the header's fixed words are in `language`. The print
// settings (finger numbers or not) are the project's own unless given.
Bytes musicXmlFile(const Project& project, const std::string& documentName, std::string_view language = "en",
                   std::optional<PrintSettings> settings = std::nullopt);

}  // namespace plivora
