// MuseScore scores come from anywhere: any bytes may arrive here.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!plivora::fuzz::checkMuseScore(plivora::ByteView(data, size))) __builtin_trap();
    return 0;
}
