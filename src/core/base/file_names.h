#pragma once

#include <string>
#include <string_view>

namespace plivora {

// The last part of a path ("/", or "\" on Windows, separates the folders).
std::string fileNameOf(std::string_view path);

// The file name without its extension: "Song.mid" gives "Song". A final "."
// with nothing after it is part of the name.
std::string baseName(std::string_view path);

// The extension of a file name: the text after its last ".", in lower case
// (the whole name when it has no dot).
std::string extensionOf(std::string_view name);

}  // namespace plivora
