// Every input a fuzzer once failed on, replayed through the same checks
// (tests/data/fuzz/<target>/). Add each new crash here before fixing it.

#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/fuzz_checks.h"
#include "io/file_io.h"

namespace plivora {
namespace {

namespace fs = std::filesystem;

int replay(const char* target, bool (*check)(ByteView)) {
    fs::path folder = fs::path(PLIVORA_TEST_DATA) / "fuzz" / target;
    int count = 0;
    if (!fs::is_directory(folder)) return count;
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_TRUE(check(readWholeFile(entry.path().string()))) << entry.path();
        ++count;
    }
    return count;
}

TEST(FuzzRegressions, ReplayEveryCrash) {
    int count = replay("midi_fuzz", fuzz::checkMidi) + replay("zip_fuzz", fuzz::checkZip) +
                replay("project_file_fuzz", fuzz::checkProjectFile) + replay("musicxml_fuzz", fuzz::checkMusicXml) +
                replay("notation_fuzz", fuzz::checkNotation) + replay("musescore_fuzz", fuzz::checkMuseScore);
    EXPECT_GE(count, 2);
}

}  // namespace
}  // namespace plivora
