/*
 * Keeps the recent-files list short and free of repeats. Paths are compared as plain strings, so
 * two spellings of one file count as two entries.
 */
#include "editor/workflows/recent_files.h"

#include <algorithm>

namespace plivora {

std::vector<std::string> rememberRecentFile(std::vector<std::string> files, std::string_view path) {
    if (path.empty()) return files;
    // Erased before the insertion, or the new entry would go with the old one: A, B, C with C
    // remembered becomes C, A, B.
    std::erase(files, path);
    files.insert(files.begin(), std::string(path));
    if (files.size() > kMaxRecentFiles) files.resize(kMaxRecentFiles);
    return files;
}

std::vector<std::string> recentFilesToOffer(const std::vector<std::string>& files,
                                            const std::function<bool(const std::string&)>& exists) {
    std::vector<std::string> offered;
    for (const std::string& file : files) {
        if (offered.size() == kMaxRecentFiles) break;
        if (file.empty() || std::find(offered.begin(), offered.end(), file) != offered.end()) continue;
        if (exists(file)) offered.push_back(file);
    }
    return offered;
}

std::string folderOfPath(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return {};
    // A slash at the very start is the root and is kept: "/a.ly" gives "/", while "/x/a.ly" gives
    // "/x".
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

}  // namespace plivora
