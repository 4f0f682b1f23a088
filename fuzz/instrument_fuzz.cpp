// Stored instruments come from project files, so any bytes may arrive here.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "instrument/instrument_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input has no terminating zero, so the view carries its length.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        plivora::ResolvedInstrument resolved = plivora::resolveInstrument(text);
        const plivora::Keyboard& left = resolved.instrument->leftHand;
        for (const auto& button : left.buttons()) {
            // Every left-hand button is tried in every mode; the result is dropped, as only a
            // crash or an exception other than plivora::Error counts as a failure.
            for (const auto& mode : left.modes()) resolved.remapButton(plivora::Hand::L, mode.id, button.id);
        }
        plivora::writeInstrument(*resolved.instrument);
    } catch (const plivora::Error&) {}
    return 0;
}
