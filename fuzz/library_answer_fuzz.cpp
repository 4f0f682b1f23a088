// The library service's answers come over the network: any status, any body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "library/library_submit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    int status = 100 + (data[0] | (data[1] << 8)) % 500;
    std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    plivora::LibraryResult result = plivora::readLibraryAnswer(plivora::HttpResponse::answer(status, body));
    // A success has no error; a failure always maps to one of the codes.
    if (result.ok && !result.error.empty()) __builtin_trap();
    if (!result.ok && plivora::libraryErrorCode(result.error).empty()) __builtin_trap();
    return 0;
}
