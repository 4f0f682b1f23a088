#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "editor/workflows/platform.h"

namespace plivora::app {

// Where LilyPond is looked for, in this order: the LILYPOND variable as it is,
// every folder of PATH, the usual install folders, and the LilyPond folders
// inside the program folders (Windows).
struct LilyPondSearch {
    std::optional<std::string> lilypondVariable;
    std::optional<std::string> pathVariable;
    std::vector<std::string> folders;
    std::vector<std::string> programFolders;
    std::string executable;  // "lilypond", or "lilypond.exe" on Windows

    // The search of this computer: its environment and its usual folders.
    static LilyPondSearch ofThisSystem();
};

// The first candidate that exists and is a file.
std::optional<std::string> findLilyPond(const LilyPondSearch& search);

inline constexpr int kDefaultLilyPondTimeoutSeconds = 300;
// Seconds a run may take: the setting "plivora.lilypondTimeoutSeconds", or
// five minutes.
std::chrono::milliseconds lilypondTimeLimit();

struct LilyPondRun {
    std::string path;  // the .ly file
    std::chrono::milliseconds timeLimit{std::chrono::seconds(kDefaultLilyPondTimeoutSeconds)};
    const std::atomic<bool>* cancel = nullptr;  // set from another thread to stop the run
    LilyPondSearch search = LilyPondSearch::ofThisSystem();
};

// Runs LilyPond with the settings file over the source and returns the events
// it wrote. Blocks the calling thread until LilyPond ends, the time limit
// passes or the run is cancelled; LilyPond and everything it started are then
// gone, and so is the private folder the run worked in. The editor calls it
// on a worker thread, the command line directly.
LilyPondResult runLilyPond(const LilyPondRun& run);

// The settings file handed to LilyPond (a resource of the program).
std::string lilypondSettingsText();

}  // namespace plivora::app
