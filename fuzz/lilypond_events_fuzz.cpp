// LilyPond's events text comes from another program running the user's
// file: any bytes may arrive.
#include <cstddef>
#include <cstdint>

#include "lilypond_events_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!plivora::fuzz::checkLilyPondEvents(plivora::ByteView(data, size))) __builtin_trap();
    return 0;
}
