#pragma once

#include <string>
#include <string_view>

#include "io/bytes.h"

namespace plivora {

// Text from outside bytes. A leading byte-order mark is dropped and every
// ill-formed sequence becomes U+FFFD (one per maximal bad subpart, as web
// browsers decode), so decoding never fails and the result is valid UTF-8.
std::string decodeUtf8(ByteView bytes);
inline std::string decodeUtf8(std::string_view bytes) { return decodeUtf8(asBytes(bytes)); }

bool isValidUtf8(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD; keeps a BOM.
std::string repairUtf8(std::string_view text);
// Appends one code point as UTF-8. The caller replaces surrogates first.
void appendUtf8(std::string& out, char32_t c);

}  // namespace plivora
