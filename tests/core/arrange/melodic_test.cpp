/*
 * Checks how assignMelodic gives right-hand notes their buttons: it thins groups that need too
 * many fingers, moves notes by octaves and picks among buttons of equal pitch. A MelodyRun holds
 * the instrument, the working notes and the issues. Its arrange() changes the notes and fills the
 * issues in place, so a test sets up locks before that call and reads pitches, buttons and issues
 * after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "arrange/hands.h"
#include "arrange/melodic.h"
#include "core/arrange/work_notes.h"
#include "instrument/instrument.h"

namespace plivora {
namespace {

using testing::buttonsOf;
using testing::Spec;

// One run of assignMelodic with everything it touches. The instrument is held here because
// keyboard() and the mode pointer in arrange() refer into it. Issues pile up, so each run is
// arranged once.
struct MelodyRun {
    InstrumentPtr instrument;
    std::vector<WorkNote> notes;
    std::vector<Issue> issues;

    MelodyRun(std::string_view id, const std::vector<Spec>& specs)
        : instrument(builtInInstrument(id)), notes(testing::workNotes(specs, Hand::R)) {}
    const Keyboard& keyboard() const { return instrument->rightHand; }
    void arrange() {
        const Mode* mode = &keyboard().modes().front();
        // The keyboard's first mode applies at every tick. Groups hold indices, so they stay valid
        // while the notes' pitches are being changed.
        assignMelodic(
            keyboard(), [mode](Tick) { return mode; }, notes, onsetGroups(notes, Hand::R), issues);
    }
    std::vector<int> pitches() const {
        std::vector<int> out;
        for (const WorkNote& n : notes) out.push_back(n.pitch);
        return out;
    }
};

TEST(AssignMelodic, ThinsGroupsToTheFreeFingersKeepingTheOuterVoices) {
    struct Case {
        const char* what;
        std::vector<Spec> notes;
        int locked;                // how many of the first notes are locked
        std::vector<int> dropped;  // ids
    };
    const Case cases[] = {
        {"six notes at once",
         {{0, 960, 60}, {0, 960, 62}, {0, 960, 64}, {0, 960, 65}, {0, 960, 67}, {0, 960, 69}},
         0,
         {2}},
        {"two of five fingers still hold",
         {{0, 3840, 53}, {0, 3840, 55}, {960, 960, 60}, {960, 960, 62}, {960, 960, 64}, {960, 960, 65}, {960, 960, 67}},
         0,
         {4, 5}},
        {"five held: one note still sounds",
         {{0, 3840, 53}, {0, 3840, 54}, {0, 3840, 55}, {0, 3840, 56}, {0, 3840, 57}, {960, 960, 60}, {960, 960, 62}},
         0,
         {6}},
        {"locked notes take fingers first",
         {{0, 960, 72}, {0, 960, 74}, {0, 960, 76}, {0, 960, 60}, {0, 960, 62}, {0, 960, 64}},
         3,
         {5}},
    };
    // With five fingers, six notes lose one: the outer 60 and 69 stay and 62, the lowest inner
    // note, goes. Two held notes leave three fingers, so 60, 65 and 67 stay out of five. With all
    // five fingers busy the highest new note still sounds. Three locked notes leave two fingers
    // for 60, 62 and 64, and again the inner one goes.
    for (const Case& c : cases) {
        MelodyRun run(kPianoAccordion, c.notes);
        for (int k = 0; k < c.locked; ++k) {
            WorkNote& n = run.notes[static_cast<std::size_t>(k)];
            // A locked working note needs its button as well as the two flags, as assignMelodic
            // takes the button as given.
            n.assigned = n.locked = true;
            n.button = testing::indexOf(run.keyboard(), "R-k " + std::to_string(n.pitch));
        }
        run.arrange();
        std::vector<Issue> expected{{"reduced", IssueLevel::Warning, c.dropped}};
        EXPECT_EQ(run.issues, expected) << c.what;
        // Ids start at 1 and follow the order of the specs, hence the step down to an index.
        for (int id : c.dropped) EXPECT_FALSE(run.notes[static_cast<std::size_t>(id - 1)].assigned) << c.what;
    }
}

TEST(AssignMelodic, MovesNotesByOctavesIntoTheKeyboard) {
    MelodyRun run(kButtonAccordionB,
                  {{0, 960, 30}, {960, 960, 110}, {1920, 960, 3}, {1920, 960, 2}, {2880, 960, 40}, {3840, 960, 127}});
    run.arrange();
    // 30 is too low and goes up one octave. 127 goes down two, because one would give 115, higher
    // than the 110 that already had to move. For 3 and 2, two octaves up would give only 27 and
    // 26, still below the 30 that is too low; they keep their pitch and get no button.
    EXPECT_EQ(run.pitches(), (std::vector<int>{42, 98, 3, 2, 40, 103}));
    EXPECT_EQ(run.issues, (std::vector<Issue>{{"octave-shift", IssueLevel::Warning, {1}},
                                              {"octave-shift", IssueLevel::Warning, {2}},
                                              {"out-of-range", IssueLevel::Error, {4, 3}},
                                              {"octave-shift", IssueLevel::Warning, {6}}}));
    EXPECT_TRUE(run.notes[0].assigned && run.notes[1].assigned && run.notes[4].assigned);
    EXPECT_FALSE(run.notes[2].assigned || run.notes[3].assigned);

    // The piano keys end at F3; C3 goes up an octave, F♯6... A6 stays.
    MelodyRun piano(kPianoAccordion, {{0, 960, 48}, {960, 960, 93}, {1920, 960, 94}});
    piano.arrange();
    // 93 is playable and 94 is not, so 94 drops an octave to 82.
    EXPECT_EQ(piano.pitches(), (std::vector<int>{60, 93, 82}));
}

TEST(AssignMelodic, DuplicatesAndUnisons) {
    // B system: 41 sounds on R-r 1-c 0 and on the auxiliary R-r 4-c 1, never
    // more than about 3 units apart: the main row wins unless it is busy.
    MelodyRun b(kButtonAccordionB, {{0, 960, 41}, {960, 1920, 41}, {1200, 960, 41}, {1300, 960, 41}});
    b.arrange();
    // The second note starts as the first ends at 960, so the main button is free again and then
    // held until 2880. The note at 1200 finds it busy and takes the auxiliary copy until 2160; the
    // one at 1300 finds both busy.
    EXPECT_EQ(buttonsOf(b.keyboard(), b.notes),
              (std::vector<std::string>{"R-r 1-c 0", "R-r 1-c 0", "R-r 4-c 1", "R-r 1-c 0"}));
    // Sharing a button is no reason for a warning.
    EXPECT_TRUE(b.issues.empty());

    // One key per pitch: two voices in unison share it. (The fourth note above
    // found both copies of 41 busy and shared the first.)
    MelodyRun piano(kPianoAccordion, {{0, 960, 60}, {0, 480, 60}, {0, 960, 64}});
    piano.arrange();
    EXPECT_EQ(buttonsOf(piano.keyboard(), piano.notes), (std::vector<std::string>{"R-k 60", "R-k 60", "R-k 64"}));
}

TEST(AssignMelodic, NearestToTheButtonJustPlayed) {
    // C system: every button chosen is the candidate nearest the previous
    // button, counting 10 more for an auxiliary row.
    MelodyRun c(kButtonAccordionC, {{0, 960, 59}, {960, 960, 60}, {1920, 960, 63}, {2880, 960, 60}});
    c.arrange();
    const Keyboard& k = c.keyboard();
    // The first note has no button before it to measure from, so the check starts with the second.
    for (std::size_t i = 1; i < c.notes.size(); ++i) {
        const Button& prev = k.buttons()[static_cast<std::size_t>(c.notes[i - 1].button)];
        const Mode& mode = k.modes().front();
        double chosen = 0;
        double best = 1e9;
        for (int b : mode.buttonsForPitch(c.notes[i].pitch)) {
            const Button& cand = k.buttons()[static_cast<std::size_t>(b)];
            double cost = std::hypot(cand.x - prev.x, cand.y - prev.y) + (mode.isAuxiliaryRow(cand.row) ? 10 : 0);
            // If the chosen button were no candidate for the pitch, chosen would stay 0 and fail
            // against any positive best cost.
            if (b == c.notes[i].button) chosen = cost;
            best = std::min(best, cost);
        }
        // Exact comparison of doubles works here because both values come from the same
        // computation of cost.
        EXPECT_EQ(chosen, best) << i;
    }
}

}  // namespace
}  // namespace plivora
