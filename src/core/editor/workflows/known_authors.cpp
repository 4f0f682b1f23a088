/*
 * Keeps a list of names with the latest first: a remembered name moves to the front in its new
 * spelling, and entries beyond the limit drop off the end.
 */
#include "editor/workflows/known_authors.h"

#include <algorithm>

#include "base/text.h"

namespace plivora {

std::vector<std::string> rememberAuthor(std::vector<std::string> authors, std::string_view name) {
    std::string trimmed(trimText(name));
    if (trimmed.empty()) return authors;
    std::string folded = lowerCaseText(trimmed);
    // Erasing comes before inserting, or the new entry would be removed too.
    std::erase_if(authors, [&](const std::string& a) { return lowerCaseText(a) == folded; });
    authors.insert(authors.begin(), trimmed);
    if (authors.size() > kMaxKnownAuthors) authors.resize(kMaxKnownAuthors);
    return authors;
}

}  // namespace plivora
