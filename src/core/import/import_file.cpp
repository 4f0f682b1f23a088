/*
 * Picks a reader from the file name's extension alone and returns the score it reads; the content
 * is never used to guess a type.
 */
#include "import/import_file.h"

#include <algorithm>

#include "import/import_error.h"
#include "import/midi/midi_reader.h"
#include "import/musescore/musescore_reader.h"
#include "import/musicxml/musicxml_reader.h"
#include "io/xml_document.h"

namespace plivora {

ImportedScore importFile(std::string_view name, ByteView bytes) {
    std::string ext = extensionOf(name);
    if (ext == "mid" || ext == "midi") return midiToScore(readMidi(bytes));
    if (ext == "mxl") return readMxl(bytes);
    // The plain XML forms are decoded to text first, while the mxl and mscz readers take the raw
    // bytes.
    if (ext == "musicxml" || ext == "xml") return readMusicXml(decodeXmlText(bytes));
    if (ext == "mscz") return readMscz(bytes);
    if (ext == "mscx") return readMuseScore(decodeXmlText(bytes));
    // LilyPond sources go to their own route before they come here.
    if (ext == "ly") throw ImportError("unsupported", "no reader for \"." + ext + "\" files yet");
    throw ImportError("unsupported", "unsupported file type \"." + ext + "\"");
}

}  // namespace plivora
