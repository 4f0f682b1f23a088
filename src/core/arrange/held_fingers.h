#pragma once

#include <vector>

#include "arrange/fingering_search.h"

namespace plivora {

// The path search weighs each event against the one before it only, so a
// finger may still hold a button from further back (a long note under
// moving ones) when the search gives it a new button. This pass walks the
// hand in time and moves such a press to a free finger, the nearest one to
// the search's choice, sparing the thumb. Presses whose finger the user
// locked keep it; the checks then report the conflict, as the user chose it.
void freeHeldFingers(const std::vector<FingeringEvent>& events, const std::vector<int>& fingers, ChoiceTable& choices);

}  // namespace plivora
