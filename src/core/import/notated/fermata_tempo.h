#pragma once

#include <vector>

#include "base/ticks.h"
#include "project/project.h"

namespace plivora {

// A written fermata: the note or rest it stands on.
struct Fermata {
    Tick tick = 0;
    Tick dur = 0;
    friend bool operator==(const Fermata&, const Fermata&) = default;
};

inline constexpr double kFermataSlowing = 2;
// The tempo of a file that has fermatas but no tempo.
inline constexpr double kDefaultFermataBpm = 120;
// However many fermatas overlap, a tempo stays above zero.
inline constexpr double kMinFermataBpm = 1e-3;

// The tempo events sorted, one per tick (the last), each fermata's span
// played at half the tempo. Fermatas of one tick count once, with the longest
// length; fermatas of no length are ignored. Linear-logarithmic in the
// number of events and fermatas, however they overlap.
std::vector<TempoPoint> tempoWithFermatas(std::vector<TempoPoint> events, std::vector<Fermata> fermatas);

}  // namespace plivora
