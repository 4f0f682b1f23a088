#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace plivora {

// Where the list that is the value of a top-level member of a JSON object
// text lies, and its items in runs of about `runBytes` each, found by
// following strings and brackets only. Parsing the text with the list
// emptied, and each run as a list of its own, reads the whole text in pieces:
// when every piece is valid JSON, so is the text, and the pieces together say
// what it says. Nothing when the text does not have that shape plainly (no
// such member, an item left empty, brackets that do not pair); the text is
// then read whole, and the parser judges it.
struct JsonListSplit {
    std::size_t begin = 0;  // the list's '['
    std::size_t end = 0;    // just after its ']'
    struct Run {
        std::size_t begin = 0;  // the first item's first byte
        std::size_t end = 0;    // just after the last item
    };
    std::vector<Run> runs;  // in order; none for an empty list
};

std::optional<JsonListSplit> splitTopLevelList(std::string_view text, std::string_view key, std::size_t runBytes);

}  // namespace plivora
