// Every edit re-arranges the piece, resuming the fingering search from the
// last arrangement where the edit begins to matter. Random edits of real
// pieces on every instrument must give exactly what arranging from scratch
// gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arrange/arrange_memo.h"
#include "arrange/arranger.h"
#include "core/arrange/generated_projects.h"
#include "edit/editing.h"
#include "edit/hand_operations.h"
#include "edit/mark_operations.h"
#include "edit/switch_instrument.h"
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
    std::vector<const Note*> sounding;
    for (const Note& n : p->notes)
        if (!n.skipped) sounding.push_back(&n);
    const Note& note = *sounding[static_cast<std::size_t>(rng.between(0, static_cast<int>(sounding.size()) - 1))];
    std::vector<int> one{note.id};
    switch (rng.between(0, 13)) {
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
        case 7:
            return setSkipped(p, one, true);
        // Edits of what the hands' passes read besides the notes.
        case 8:
            return switchBarMode(p, 1 + note.tick / (4 * p->ppq));
        case 9:
            return setLeftSystem(p, rng.chance(50) ? LeftSystem::Auto : LeftSystem::Free);
        case 10: {
            FingeringPreferences preferences;
            preferences.thumb = rng.chance(50) ? ThumbPreference::Free : ThumbPreference::Rare;
            return setFingeringPreferences(p, preferences);
        }
        case 11:
            return setChordNotes(p, rng.chance(50) ? ChordNotes::Single : ChordNotes::Full);
        case 12:
            return setLabel(p, note.tick, Hand::L, rng.chance(50) ? "m" : "7");
        default: {
            // Another instrument, and back in a later edit.
            auto all = builtInInstruments();
            return switchInstrument(p, all[static_cast<std::size_t>(rng.between(0, static_cast<int>(all.size()) - 1))]);
        }
    }
}

TEST(IncrementalArrange, RandomEditsOfRealPiecesArrangeAsFromScratch) {
    std::vector<std::filesystem::path> songs = testing::bandSongs();
    ASSERT_GE(songs.size(), 3u) << "the package planetblupi-music-midi is missing";
    songs.resize(2);
    testing::Lcg rng(5);
    int edits = 0;
    int resumedLocally = 0;
    int oneHandKept = 0;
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
                const ArrangeMemo& before = *current->arrangeMemo;
                ASSERT_TRUE(resumed->arrangeMemo) << what;
                const ArrangeMemo& after = *resumed->arrangeMemo;
                ++edits;
                // An edit of one hand leaves the other's results as they were.
                if (after.right == before.right || after.left == before.left) ++oneHandKept;
                const SearchMemo* searchBefore = before.right ? before.right->search.get() : nullptr;
                const SearchMemo* searchAfter = after.right ? after.right->search.get() : nullptr;
                if (searchBefore && searchAfter &&
                    (searchAfter == searchBefore ||
                     searchAfter->sharedChunks(*searchBefore) * 2 > searchAfter->chunkCount()))
                    ++resumedLocally;
                current = resumed;
            }
        }
    }
    // The right hand's search resumed from the last one for most edits, and
    // most edits arranged one hand only.
    EXPECT_GT(resumedLocally * 4, edits * 3) << resumedLocally << " of " << edits;
    EXPECT_GT(oneHandKept * 2, edits) << oneHandKept << " of " << edits;
}

TEST(IncrementalArrange, AnotherKeyboardWithTheSameButtonsStartsAfresh) {
    // The B-system with its right-hand columns ten times as far apart: the
    // same buttons, modes and weights, other distances.
    InstrumentPtr original = builtInInstrument(kButtonAccordionB);
    auto stretched = std::make_shared<Instrument>(*original);
    const Keyboard& right = original->rightHand;
    std::vector<Button> buttons = right.buttons();
    for (Button& b : buttons) b.x *= 10;
    stretched->rightHand = Keyboard(right.kind(), right.fingers(), right.rowFingers(), buttons, right.modes());

    std::vector<std::filesystem::path> songs = testing::bandSongs();
    ASSERT_FALSE(songs.empty());
    ProjectPtr arranged = testing::openAutomatically(songs.front(), original).project;
    ASSERT_TRUE(arranged && arranged->arrangeMemo);
    Project other = *arranged;
    other.instrument = stretched;
    Project moved = arrange(other);
    other.arrangeMemo.reset();
    Project fresh = arrange(other);
    EXPECT_TRUE(moved.notes == fresh.notes);
    EXPECT_FALSE(fresh.notes == arranged->notes) << "the stretched columns change no finger";
}

}  // namespace
}  // namespace plivora
