/*
 * Gets a score's text out of a ZIP archive and parses it, reporting failures as ImportError.
 * readScoreEntry collects the paths named in the container file, lets `choose` pick from these and
 * the archive's own names, then decodes the chosen entry; parseScoreXml takes such text on to a
 * document.
 */
#include "import/notated/score_archive.h"

#include "base/error.h"
#include "base/text.h"
#include "import/import_error.h"
#include "io/xml_document.h"
#include "io/zip_archive.h"

namespace plivora {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::vector<std::string> containerPaths(std::string_view text) {
    std::vector<std::string> paths;
    constexpr std::string_view kName = "full-path";
    // A plain text scan, not an XML parse: the name must be followed by "=" and a quoted value,
    // with spaces allowed between. Other occurrences are skipped, and a missing closing quote ends
    // the scan with the paths found so far.
    for (std::size_t at = text.find(kName); at != std::string_view::npos; at = text.find(kName, at + 1)) {
        std::size_t i = at + kName.size();
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
        std::size_t end = text.find(text[i], i + 1);
        if (end == std::string_view::npos) break;
        paths.emplace_back(text.substr(i + 1, end - i - 1));
    }
    return paths;
}

bool endsWithNoCase(std::string_view name, std::string_view suffix) { return lowerCaseText(name).ends_with(suffix); }

std::string readScoreEntry(ByteView bytes, const std::string& code, const std::string& notArchive,
                           const std::function<std::optional<std::string>(const std::vector<std::string>&,
                                                                          const std::vector<std::string>&)>& choose) {
    try {
        ZipArchive archive(bytes);
        std::vector<std::string> paths;
        // Without a container file `paths` stays empty, and `choose` has only the archive's names
        // to go by.
        if (archive.contains("META-INF/container.xml"))
            paths = containerPaths(decodeXmlText(archive.read("META-INF/container.xml")));
        std::optional<std::string> name = choose(paths, archive.names());
        if (!name || !archive.contains(*name)) throw ImportError(code, "score file is missing in the archive");
        return decodeXmlText(archive.read(*name));
    } catch (const ImportError&) {
        // Passed on unchanged, so that the message about a missing score file is not replaced by
        // `notArchive` below.
        throw;
    } catch (const Error&) {
        throw ImportError(code, notArchive);
    }
}

XmlDocument parseScoreXml(std::string text, const std::string& code) {
    try {
        return XmlDocument(std::move(text), code);
    } catch (const Error& e) {
        // Keeps the error's own code, which may differ from `code`.
        throw ImportError(e.code(), e.detail());
    }
}

}  // namespace plivora
