// The "print" object of a project file comes from anywhere: any text may
// stand there.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!plivora::fuzz::checkPrintSettings(plivora::ByteView(data, size))) __builtin_trap();
    return 0;
}
