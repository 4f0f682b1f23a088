#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/bytes.h"
#include "io/xml_document.h"

namespace plivora {

// Every full-path="..." value of an archive's META-INF/container.xml, in order.
std::vector<std::string> containerPaths(std::string_view container);

// The text of the score entry of a ZIP archive (.mxl, .mscz): `choose` picks
// the entry's name from the container's paths and the archive's names, in
// archive order. A damaged archive or entry fails with ImportError(code,
// notArchive); no entry chosen, or one not in the archive, with
// ImportError(code, "score file is missing in the archive").
std::string readScoreEntry(ByteView bytes, const std::string& code, const std::string& notArchive,
                           const std::function<std::optional<std::string>(
                               const std::vector<std::string>& paths, const std::vector<std::string>& names)>& choose);

// The parsed score text; XML that does not parse fails as the reader's
// ImportError(code, ...), or ImportError("too-large") when it nests too deep.
XmlDocument parseScoreXml(std::string text, const std::string& code);

// The name ends with the suffix, written in lower case: the name's letters
// in any case.
bool endsWithNoCase(std::string_view name, std::string_view suffix);

}  // namespace plivora
