#pragma once

#include <string>
#include <string_view>

#include "instrument/instrument.h"

namespace plivora {

// The instrument.json text: compact UTF-8 JSON, fields in the order of
// instrument_fields.h.
std::string writeInstrument(const Instrument& instrument);

// A stored instrument exactly as written; throws Error("bad-instrument", ...)
// when the text is not such a record (caps in instrument_fields.h).
Instrument parseInstrument(std::string_view text);

// Both instruments have the same buttons and sounds in the respects that
// decide where a stored button sits.
bool sameLayout(const Instrument& a, const Instrument& b);

// A stored instrument resolved against the catalogue: the built-in of the same
// layout when there is one (with buttons remapped onto its current layout),
// else the stored instrument itself.
class ResolvedInstrument {
public:
    InstrumentPtr instrument;

    // The id of the button that now plays what the stored button played.
    std::string remapButton(Hand hand, std::string_view modeId, const std::string& buttonId) const;
    bool isBuiltIn() const { return builtIn_; }

private:
    friend ResolvedInstrument resolveInstrument(std::string_view text);
    std::shared_ptr<const Instrument> stored_;
    bool builtIn_ = false;
};

ResolvedInstrument resolveInstrument(std::string_view text);

}  // namespace plivora
