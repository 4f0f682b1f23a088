#pragma once

#include "project/project.h"

namespace plivora {

// Arranges the piece for another instrument. The current arrangement is kept
// in `arrangements` for the way back, and the arrangement kept for the new
// instrument (if any) comes back for every note its saved button still plays.
ProjectPtr switchInstrument(const ProjectPtr& project, const InstrumentPtr& instrument);

// What `arrangements` keeps of a project's arrangement.
ArrangementSnapshot snapshotOf(const Project& project);

}  // namespace plivora
