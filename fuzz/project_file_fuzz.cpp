// Project files come from anywhere; see checkProjectFile for how inputs are used.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!plivora::fuzz::checkProjectFile(plivora::ByteView(data, size))) __builtin_trap();
    return 0;
}
