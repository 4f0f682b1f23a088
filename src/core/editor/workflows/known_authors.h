#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plivora {

inline constexpr std::size_t kMaxKnownAuthors = 200;

// The known authors with `name` remembered: trimmed, first, without any
// earlier entry that differs from it only in letter case, at most
// kMaxKnownAuthors. An empty name changes nothing.
std::vector<std::string> rememberAuthor(std::vector<std::string> authors, std::string_view name);

}  // namespace plivora
