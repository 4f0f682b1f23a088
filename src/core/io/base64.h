#pragma once

#include <string>

#include "io/bytes.h"

namespace plivora {

// Base64 with the standard alphabet, "=" padding and no line breaks.
std::string toBase64(ByteView bytes);

}  // namespace plivora
