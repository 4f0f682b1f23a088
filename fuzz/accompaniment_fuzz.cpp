// Chord labels are typed, imported or read from any project file, and the
// accompany choices combine freely with them.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!plivora::fuzz::checkAccompaniment(plivora::ByteView(data, size))) __builtin_trap();
    return 0;
}
