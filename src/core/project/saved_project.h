#pragma once

#include <optional>
#include <string>

#include "project/project.h"

namespace plivora {

// Makes a project read from a file one the editor can hold, or says it cannot
// be. What earlier versions of the editor saved is mended the way the editor
// now builds it: a tempo or metre list that starts late or is empty gets the
// default at tick 0 (120 bpm, 4/4), the volume curve is settled as editing
// it settles it (settledCurve), and a key beyond seven sharps or flats becomes
// its enharmonic twin or is left out. Anything no version wrote fails: two
// notes with one id; tempo, metre, key, left-hand mode or register changes out
// of tick order; a volume level outside 0.05–1.
// Returns what failed ("two notes have the id 7"), and the project is then of
// no use; nothing when the project is restored.
std::optional<std::string> restoreSavedProject(Project& project);

}  // namespace plivora
