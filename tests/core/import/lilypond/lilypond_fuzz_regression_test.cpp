// Every input the LilyPond events fuzzer once failed on
// (tests/data/fuzz/lilypond_events_fuzz/), and its seeds, replayed.

#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/lilypond_events_check.h"
#include "io/file_io.h"

namespace plivora {
namespace {

namespace fs = std::filesystem;

int replay(const fs::path& folder) {
    int count = 0;
    if (!fs::is_directory(folder)) return count;
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_TRUE(fuzz::checkLilyPondEvents(readWholeFile(entry.path().string()))) << entry.path();
        ++count;
    }
    return count;
}

TEST(FuzzRegressions, LilyPondEvents) {
    int count = replay(fs::path(PLIVORA_TEST_DATA) / "fuzz" / "lilypond_events_fuzz") +
                replay(fs::path(PLIVORA_SOURCE_DIR) / "fuzz" / "seeds" / "lilypond_events_fuzz");
    EXPECT_GE(count, 5);
}

}  // namespace
}  // namespace plivora
