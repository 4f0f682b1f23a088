#pragma once

#include <string>
#include <string_view>

namespace plivora {

// The text without white space at either end, including the Unicode spaces
// (no-break space, the typographic spaces, the line separators, the
// ideographic space, the byte-order mark) that pasted texts bring along.
std::string_view trimText(std::string_view text);

// Lower case of the ASCII, Latin-1 and basic Cyrillic capitals (the letters
// of the titles and names the program compares); other characters unchanged.
std::string lowerCaseText(std::string_view text);

// The first `characters` characters (code points) of a UTF-8 text.
std::string utf8Prefix(std::string_view text, std::size_t characters);

}  // namespace plivora
