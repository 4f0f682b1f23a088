/*
 * Cuts names and extensions out of paths as plain text, without touching the file system.
 */
#include "base/file_names.h"

#include <algorithm>

namespace plivora {

std::string fileNameOf(std::string_view path) {
    // Both separators count on every platform; a path ending in one gives an empty name.
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string baseName(std::string_view path) {
    std::string name = fileNameOf(path);
    std::size_t dot = name.find_last_of('.');
    // Only the last dot cuts: "a.b.mid" gives "a.b", and ".mid" gives an empty name.
    if (dot == std::string::npos || dot + 1 == name.size()) return name;
    return name.substr(0, dot);
}

std::string extensionOf(std::string_view name) {
    std::size_t dot = name.find_last_of('.');
    std::string ext(dot == std::string_view::npos ? name : name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return ext;
}

}  // namespace plivora
