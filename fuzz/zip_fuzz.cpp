// Archives (.accproj, later .mxl and .mscz) come from anywhere.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!plivora::fuzz::checkZip(plivora::ByteView(data, size))) __builtin_trap();
    return 0;
}
