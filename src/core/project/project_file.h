#pragma once

#include <ctime>

#include "io/bytes.h"
#include "project/project.h"

namespace plivora {

// The .accproj file: a ZIP container holding "manifest.json",
// "instrument.json" and "project.json", in that order, each compact UTF-8
// JSON, DEFLATE-compressed, dated `savedAt` (the time of saving by default).
Bytes writeProject(const Project& project, std::time_t savedAt = std::time(nullptr));

// The project exactly as saved, except that an instrument recognised as a
// built-in becomes the current built-in, with the notes' buttons moved onto
// its layout. Throws Error with the code "not-project" (not a zip container,
// project files missing, not an .accproj file, data not valid JSON) or
// "too-new" (made by a newer editor).
Project readProject(ByteView bytes);

}  // namespace plivora
