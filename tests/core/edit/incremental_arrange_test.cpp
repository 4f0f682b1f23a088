// Every edit re-arranges the piece, resuming the fingering search from the
// last arrangement where the edit begins to matter. Random edits of real
// pieces on every instrument must give exactly what arranging from scratch
// gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arrange/arrange_memo.h"
#include "core/arrange/generated_projects.h"
#include "edit/editing.h"
#include "io/file_io.h"
#include "open/open_flow.h"
#include "support/real_music.h"

namespace plivora {
namespace {

ProjectPtr forgetful(const ProjectPtr& p) {
    auto copy = std::make_shared<Project>(*p);
    copy->arrangeMemo.reset();
    return copy;
}

// A random edit of a random sounding note, as a user makes them.
ProjectPtr randomEdit(const ProjectPtr& p, testing::Lcg& rng) {
    std::vector<int> ids;
    for (const Note& n : p->notes)
        if (!n.skipped) ids.push_back(n.id);
    std::vector<int> one{ids[static_cast<std::size_t>(rng.between(0, static_cast<int>(ids.size()) - 1))]};
    switch (rng.between(0, 7)) {
        case 0:
            return moveNotes(p, one, 0, rng.chance(50) ? 1 : -1);
        case 1:
            return moveNotes(p, one, 0, rng.chance(50) ? 12 : -12);
        case 2:
            return moveNotes(p, one, rng.chance(50) ? 240 : -240, 0);
        case 3:
            return changeLength(p, one, rng.chance(50) ? 480 : -120);
        case 4:
            return setFinger(p, one, rng.between(1, 5));
        case 5:
            return setHand(p, one, rng.chance(50) ? Hand::L : Hand::R);
        case 6:
            return deleteNotes(p, one);
        default:
            return setSkipped(p, one, true);
    }
}

TEST(IncrementalArrange, RandomEditsOfRealPiecesArrangeAsFromScratch) {
    std::vector<std::filesystem::path> songs = testing::bandSongs();
    ASSERT_GE(songs.size(), 3u) << "the package planetblupi-music-midi is missing";
    songs.resize(2);
    testing::Lcg rng(5);
    int edits = 0;
    int resumedLocally = 0;
    for (const auto& instrument : builtInInstruments()) {
        for (const auto& song : songs) {
            ProjectPtr current = testing::openAutomatically(song, instrument).project;
            ASSERT_TRUE(current && current->arrangeMemo);
            for (int edit = 0; edit < 15; ++edit) {
                testing::Lcg again = rng;
                ProjectPtr resumed = randomEdit(current, rng);
                ProjectPtr full = randomEdit(forgetful(current), again);
                std::string what = instrument->id + " " + song.filename().string() + " edit " + std::to_string(edit);
                ASSERT_TRUE(resumed->notes == full->notes) << what;
                ASSERT_EQ(resumed->issues.get(), full->issues.get()) << what;
                ASSERT_EQ(resumed->leftMode.get(), full->leftMode.get()) << what;
                const SearchMemo* before = current->arrangeMemo->right.get();
                const SearchMemo* after = resumed->arrangeMemo ? resumed->arrangeMemo->right.get() : nullptr;
                ++edits;
                if (before && after && after->sharedChunks(*before) * 2 > after->chunkCount()) ++resumedLocally;
                current = resumed;
            }
        }
    }
    // The right hand's search resumed from the last one for most edits.
    EXPECT_GT(resumedLocally * 4, edits * 3) << resumedLocally << " of " << edits;
}

}  // namespace
}  // namespace plivora
