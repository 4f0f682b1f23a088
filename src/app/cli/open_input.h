#pragma once

#include <string>

#include "instrument/instrument.h"
#include "open/open_flow.h"

namespace plivora::cli {

// The instrument named on the command line, or the one the editor starts
// with; throws Error("unknown-instrument") for an unknown id.
InstrumentPtr chooseInstrument(const std::string& id);

// Reads INPUT and takes it through the editor's open flow, with every source
// of a several-source import on "auto", arranged as the editor arranges it.
OpenedDocument openInput(const std::string& input, const std::string& instrumentId, LeftSystem leftSystem);

}  // namespace plivora::cli
