#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plivora {

inline constexpr std::size_t kMaxRecentFiles = 10;

// The recent files with `path` remembered: first, without an earlier entry
// of the same path, at most kMaxRecentFiles. An empty path changes nothing.
std::vector<std::string> rememberRecentFile(std::vector<std::string> files, std::string_view path);

// The entries the recent-files menu offers: the stored ones whose file still
// exists, in their order, without empty or repeated entries, at most
// kMaxRecentFiles.
std::vector<std::string> recentFilesToOffer(const std::vector<std::string>& files,
                                            const std::function<bool(const std::string&)>& exists);

// The folder a path lies in, where the next file dialog opens; empty for a
// bare file name.
std::string folderOfPath(std::string_view path);

}  // namespace plivora
