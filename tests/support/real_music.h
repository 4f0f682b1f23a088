#pragma once

// Real music from Debian packages that tools/install-deps.sh installs: the
// band songs of planetblupi-music-midi and the tunes abcmidi ships as ABC.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "io/file_io.h"
#include "open/open_flow.h"

namespace plivora::testing {

// The file opened as the command line opens it: every source on "auto".
inline OpenedDocument openAutomatically(const std::filesystem::path& file, const InstrumentPtr& instrument,
                                        LeftSystem leftSystem = LeftSystem::Auto) {
    Bytes bytes = readWholeFile(file.string());
    OpenRequest request;
    request.name = file.filename().string();
    request.bytes = bytes;
    request.instrument = instrument;
    request.leftSystem = leftSystem;
    request.hands = HandsChoice::Automatic;
    return openDocument(request);
}

inline const std::filesystem::path kBandSongFolder = "/usr/share/planetblupi/music";
inline const std::filesystem::path kAbcExampleFolder = "/usr/share/doc/abcmidi/examples";

// The band songs (several tracks, drums and bass), sorted; none when the
// package is missing.
inline std::vector<std::filesystem::path> bandSongs() {
    std::vector<std::filesystem::path> songs;
    if (std::filesystem::is_directory(kBandSongFolder))
        for (const auto& entry : std::filesystem::directory_iterator(kBandSongFolder))
            if (entry.path().extension() == ".mid") songs.push_back(entry.path());
    std::sort(songs.begin(), songs.end());
    return songs;
}

// `abc` made into the MIDI file `midi` by abc2midi; whether it was made.
inline bool abcToMidi(const std::filesystem::path& abc, const std::filesystem::path& midi) {
    std::string command = "abc2midi '" + abc.string() + "' -o '" + midi.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(midi);
}

}  // namespace plivora::testing
