// Every input a fuzzer once failed on, replayed through the same checks
// (tests/data/fuzz/<target>/). Add each new crash here before fixing it.

#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/fuzz_checks.h"
#include "io/file_io.h"

namespace plivora {
namespace {

namespace fs = std::filesystem;

// Hands each file directly under root/target to check and returns how many it ran. A failed check
// is non-fatal, so the remaining files still run and the path in the message tells which input
// failed. A missing folder returns 0 without an error, which is why the callers compare their
// totals with a minimum.
int replay(const char* target, bool (*check)(ByteView), const fs::path& root = fs::path(PLIVORA_TEST_DATA) / "fuzz") {
    fs::path folder = root / target;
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
                replay("notation_fuzz", fuzz::checkNotation) + replay("musescore_fuzz", fuzz::checkMuseScore) +
                replay("musicxml_export_fuzz", fuzz::checkMusicXmlRoundTrip) +
                replay("print_settings_fuzz", fuzz::checkPrintSettings) +
                replay("accompaniment_fuzz", fuzz::checkAccompaniment);
    // Guards against a wrong data path, with which no check would run and the test would pass.
    // Only the sum is tested, so one empty folder can hide behind the others.
    EXPECT_GE(count, 2);
}

// The seeds are sound inputs of each target: its checks hold on every one.
TEST(FuzzRegressions, EverySeedPassesItsCheck) {
    const fs::path seeds = fs::path(PLIVORA_SOURCE_DIR) / "fuzz" / "seeds";
    int count = replay("midi_fuzz", fuzz::checkMidi, seeds) + replay("zip_fuzz", fuzz::checkZip, seeds) +
                replay("project_file_fuzz", fuzz::checkProjectFile, seeds) +
                replay("musicxml_fuzz", fuzz::checkMusicXml, seeds) +
                replay("notation_fuzz", fuzz::checkNotation, seeds) +
                replay("musescore_fuzz", fuzz::checkMuseScore, seeds) +
                replay("musicxml_export_fuzz", fuzz::checkMusicXmlRoundTrip, seeds) +
                replay("print_settings_fuzz", fuzz::checkPrintSettings, seeds) +
                replay("accompaniment_fuzz", fuzz::checkAccompaniment, seeds);
    // Nine targets share this minimum. A new target needs its own term in the sum above, or its
    // seeds are not replayed here.
    EXPECT_GE(count, 27);
}

}  // namespace
}  // namespace plivora
