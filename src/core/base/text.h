#pragma once

#include <string>
#include <string_view>

namespace plivora {

// Removes leading and trailing white space, including the Unicode spaces
// (no-break space, the typographic spaces, the ideographic space, the
// byte-order mark) that pasted texts bring along.
std::string trimText(std::string_view text);

// ASCII lower case; other characters unchanged.
std::string asciiLower(std::string_view text);

}  // namespace plivora
