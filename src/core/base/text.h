#pragma once

#include <string>
#include <string_view>

namespace plivora {

// Removes leading and trailing white space, including the Unicode spaces
// (no-break space, the typographic spaces, the ideographic space, the
// byte-order mark) that pasted texts bring along.
std::string trimText(std::string_view text);

// Lower case of the ASCII, Latin-1 and basic Cyrillic capitals (the letters
// of the titles and names the program compares); other characters unchanged.
std::string lowerCaseText(std::string_view text);

}  // namespace plivora
