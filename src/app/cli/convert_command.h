#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace plivora::cli {

// plivora convert INPUT OUTPUT [--instrument ID] [--left-system auto|ready|free]
//                 [--title T] [--composer C] [--variant ID]...
// INPUT goes through the editor's open flow; OUTPUT (.accproj, .accplay, the
// score as .musicxml, or the sound as .wav or .flac) is written atomically, so
// a failing conversion never creates or changes it.
int convertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace plivora::cli
