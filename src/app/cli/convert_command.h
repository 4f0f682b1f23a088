#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "export/sound_file.h"

namespace plivora::cli {

// plivora convert INPUT OUTPUT [--instrument ID] [--left-system auto|ready|free]
//                 [--title T] [--composer C] [--variant ID]...
// INPUT goes through the editor's open flow; OUTPUT (.accproj, .accplay, the
// score as .musicxml, or the sound as .wav or .flac) is written atomically, so
// a failing conversion never creates or changes it.
//
// plivora convert INPUT... --to DIR --format pdf|musicxml|accproj|accplay|wav|flac [options]
// converts every input into DIR (made when missing) as its name with the
// format's extension, spread over all cores, each with the same options. One
// line per file and a summary on `out`, with a progress bar when `out` is a
// terminal; exit 1 when any file failed, the others are still written.
int convertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// What the command line says of a sound about to be rendered, one
// "plivora: warning: ..." line each: the notes not heard, and the synthesised
// sound standing in for recordings that did not load.
std::string audioWarnings(const PreparedAudio& audio);

// "[#######.......] 3/7": the share of `done` in `width` characters, then the counts.
std::string progressBar(std::size_t done, std::size_t total, int width);

}  // namespace plivora::cli
