// Any project the project-file reader accepts must become a finite notation
// and well-formed MusicXML; inputs are used as checkProjectFile uses them.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!plivora::fuzz::checkNotation(plivora::ByteView(data, size))) __builtin_trap();
    return 0;
}
