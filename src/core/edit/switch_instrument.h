#pragma once

#include "project/project.h"

namespace plivora {

// The project moved to another instrument: the current arrangement is kept
// in `arrangements` for the way back, and the arrangement kept for the new
// instrument (if any) comes back for every note its saved button still plays.
// The result still needs arranging; the same project comes back when the
// instrument is already the project's.
ProjectPtr switchInstrumentUnarranged(const ProjectPtr& project, const InstrumentPtr& instrument);

ArrangementSnapshot snapshotOf(const Project& project);

}  // namespace plivora
