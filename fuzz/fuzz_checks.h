#pragma once

// The bodies of the fuzz targets, shared with the regression test that
// replays every input a fuzzer once crashed on (tests/data/fuzz/). Each
// accepts any bytes; it returns false when a reader broke a promise and lets
// a sanitizer or a crash speak for itself otherwise.

#include <cstdint>
#include <ctime>
#include <string>

#include "base/error.h"
#include "import/midi_reader.h"
#include "instrument/instrument.h"
#include "instrument/instrument_file.h"
#include "io/bytes.h"
#include "io/zip_archive.h"
#include "project/project_file.h"

namespace plivora::fuzz {

// Sorted notes of sound pitches and lengths, no percussion.
inline bool checkMidi(ByteView input) {
    try {
        ImportedScore score = midiToScore(readMidi(input));
        for (std::size_t i = 1; i < score.notes.size(); ++i) {
            const ImportedNote& a = score.notes[i - 1];
            const ImportedNote& b = score.notes[i];
            if (a.tick > b.tick || (a.tick == b.tick && a.pitch > b.pitch)) return false;
        }
        for (const ImportedNote& n : score.notes)
            if (n.dur < 1 || n.tick < 0 || n.pitch < 0 || n.pitch > 127 || n.source.channel == 9) return false;
    } catch (const Error&) {
    }
    return true;
}

inline bool checkZip(ByteView input) {
    try {
        ZipArchive archive(input);
        for (const std::string& name : archive.names()) {
            try {
                archive.read(name);
            } catch (const Error&) {
            }
        }
    } catch (const Error&) {
    }
    return true;
}

// An input that looks like an archive is read as the whole file; any other
// becomes the "project.json" of an otherwise sound archive, so that the JSON
// side is reached past the CRCs. What was read must save and read back the same.
inline bool checkProjectFile(ByteView input) {
    Bytes wrapped;
    if (input.size() < 2 || input[0] != 'P' || input[1] != 'K') {
        static const std::string manifest = R"({"format":"accproj","formatVersion":1})";
        static const std::string instrument = writeInstrument(*builtInInstrument(kButtonAccordionB));
        const ZipEntryData entries[] = {
            {"manifest.json", asBytes(manifest)},
            {"instrument.json", asBytes(instrument)},
            {"project.json", input},
        };
        wrapped = writeZip(entries, 0);
        input = wrapped;
    }
    try {
        Project project = readProject(input);
        Project again = readProject(writeProject(project, 0));
        if (!(again == project)) return false;
    } catch (const Error&) {
    }
    return true;
}

}  // namespace plivora::fuzz
