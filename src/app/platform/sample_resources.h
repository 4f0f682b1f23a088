#pragma once

#include <QString>

#include "playback/sampler.h"

namespace plivora::app {

// Reads the accordion recordings stored in the program (":/samples/NAME.flac").
SampleFetch sampleResourceFetch();

// The licence page of the recordings (Markdown).
QString samplesLicenseText();

}  // namespace plivora::app
