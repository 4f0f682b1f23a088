#include "app/cli/score_export.h"

#include "notation/musicxml_export.h"
#include "notation/notation_for_project.h"
#include "notation/score_header.h"

namespace plivora::cli {

Bytes musicXmlFile(const Project& project, const std::string& documentName, std::string_view language) {
    return toBytes(toMusicXml(notationForProject(project), scoreHeaderFor(project, language, documentName)));
}

}  // namespace plivora::cli
