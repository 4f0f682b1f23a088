#pragma once

#include <string>
#include <vector>

namespace plivora::app {

// The known authors in the preference store ("plivora.authors", a JSON array
// of texts). A broken or missing value reads as an empty list; a failure to
// store is ignored.
std::vector<std::string> loadKnownAuthors();
void storeKnownAuthors(const std::vector<std::string>& authors);
// Remembers one more author in the store.
void rememberKnownAuthor(const std::string& name);

}  // namespace plivora::app
