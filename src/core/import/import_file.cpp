#include "import/import_file.h"

#include <algorithm>

#include "import/import_error.h"
#include "import/midi_reader.h"
#include "import/musescore_reader.h"
#include "import/musicxml_reader.h"
#include "import/xml_document.h"

namespace plivora {

std::string extensionOf(std::string_view name) {
    std::size_t dot = name.find_last_of('.');
    std::string ext(dot == std::string_view::npos ? name : name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return ext;
}

ImportedScore importFile(std::string_view name, ByteView bytes) {
    std::string ext = extensionOf(name);
    if (ext == "mid" || ext == "midi") return midiToScore(readMidi(bytes));
    if (ext == "mxl") return readMxl(bytes);
    if (ext == "musicxml" || ext == "xml") return readMusicXml(decodeXmlText(bytes));
    if (ext == "mscz") return readMscz(bytes);
    if (ext == "mscx") return readMuseScore(decodeXmlText(bytes));
    // LilyPond sources go to their own route before they come here.
    if (ext == "ly") throw ImportError("unsupported", "no reader for \"." + ext + "\" files yet");
    throw ImportError("unsupported", "unsupported file type \"." + ext + "\"");
}

}  // namespace plivora
