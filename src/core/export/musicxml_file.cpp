/*
 * Builds the notation and the score header from the project and hands both to the MusicXML writer.
 */
#include "export/musicxml_file.h"

#include "notation/musicxml_export.h"
#include "notation/notation_for_project.h"
#include "notation/score_header.h"

namespace plivora {

Bytes musicXmlFile(const Project& project, const std::string& documentName, std::string_view language,
                   std::optional<PrintSettings> settings) {
    MusicXmlOptions options;
    // Settings given by the caller win over the project's, and defaults stand in when neither has
    // any.
    options.fingers = settings.value_or(project.print.value_or(PrintSettings{})).fingers;
    return toBytes(toMusicXml(notationForProject(project), scoreHeaderFor(project, language, documentName), options));
}

}  // namespace plivora
