#include "import/import_file.h"

#include <algorithm>

#include "import/import_error.h"
#include "import/midi_reader.h"

namespace plivora {

std::string extensionOf(std::string_view name) {
    std::size_t dot = name.find_last_of('.');
    std::string ext(dot == std::string_view::npos ? name : name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return ext;
}

ImportedScore importFile(std::string_view name, ByteView bytes) {
    std::string ext = extensionOf(name);
    if (ext == "mid" || ext == "midi") return midiToScore(readMidi(bytes));
    // Formats whose readers this version does not have yet.
    if (ext == "musicxml" || ext == "xml" || ext == "mxl" || ext == "mscz" || ext == "mscx" || ext == "ly")
        throw ImportError("unsupported", "no reader for \"." + ext + "\" files yet");
    throw ImportError("unsupported", "unsupported file type \"." + ext + "\"");
}

}  // namespace plivora
