// Every project the reader accepts goes out as MusicXML and reads back with
// the notes it wrote; inputs are used as checkProjectFile uses them.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!plivora::fuzz::checkMusicXmlRoundTrip(plivora::ByteView(data, size))) __builtin_trap();
    return 0;
}
