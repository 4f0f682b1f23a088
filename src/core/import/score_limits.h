#pragma once

#include <cstddef>
#include <string>

#include "base/ticks.h"
#include "import/import_error.h"
#include "project/project.h"

namespace plivora {

// Bounds on what one notated score can make the readers do. Real scores stay
// far below every one of them; hostile files meet them early and fail with
// ImportError("too-large") instead of exhausting time or memory.

// Measures of the longest part or staff as written.
inline constexpr std::size_t kMaxScoreMeasures = 100'000;
// Measure children read over all parts once repeats are played out: a short
// section repeated thousands of times must not grow without end.
inline constexpr std::size_t kMaxUnrolledElements = 2'000'000;
// Notes delivered, grace and ornament notes included: no more than a project holds.
inline constexpr std::size_t kMaxImportedNotes = kMaxProjectNotes;
// No measure, note or offset is longer: 4369 whole notes. Keeps every tick of
// 10,000 played measures exact in a double.
inline constexpr Tick kMaxMeasureTicks = Tick{1} << 24;
// Staff numbers inside one part.
inline constexpr int kMaxStaffNumber = 64;

// Names that are only compared (part ids, voices) are cut to this length,
// so that no note carries a megabyte of name.
inline constexpr std::size_t kMaxNameBytes = 256;
// A chord label longer than this names no chord.
inline constexpr std::size_t kMaxLabelBytes = 256;

[[noreturn]] inline void tooLarge(const std::string& detail) { throw ImportError("too-large", detail); }

// Fails when `count` notes are more than `limit`.
inline void checkNoteLimit(std::size_t count, std::size_t limit = kMaxImportedNotes) {
    if (count > limit) tooLarge("the score has more than " + std::to_string(limit) + " notes");
}

// Counts the elements read once repeats are played out.
class UnrolledBudget {
public:
    void spend(std::size_t count) {
        used_ += count;
        if (used_ > kMaxUnrolledElements) tooLarge("the score is too long once its repeats are played out");
    }

private:
    std::size_t used_ = 0;
};

}  // namespace plivora
