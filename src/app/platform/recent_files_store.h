#pragma once

#include <string>
#include <vector>

namespace plivora::app {

// The recent files in the preference store ("plivora.recentFiles", a list of
// paths, most recent first). A missing value reads as an empty list; a
// failure to store is ignored.
std::vector<std::string> loadRecentFiles();
// Puts `path` first in the stored list, and makes its folder the one the next
// file dialog opens in.
void rememberRecentFile(const std::string& path);
// What the recent-files menu offers: the stored files that still exist.
std::vector<std::string> recentFilesOnDisk();

}  // namespace plivora::app
