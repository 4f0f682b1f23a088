/*
 * Checks that makePlayable turns an arranged piece with errors into one without them, mainly by
 * shortening notes, and that it leaves a piece alone when there is nothing to do. The input is a
 * generated pedalled piece, arranged first so that its notes have hands and fingers. Errors are
 * counted through deriveFromProject, apart from the numbers in makePlayable's own report. The
 * first two tests compare notes before and after by id, and the last runs the command on an
 * EditorState to check its message and its single undo step.
 */
#include <gtest/gtest.h>

#include <map>

#include "arrange/arranger.h"
#include "edit/editing.h"
#include "editor/state/derived_data.h"
#include "editor/workflows/make_playable.h"
#include "support/english_translator.h"
#include "support/pedalled_piece.h"

namespace plivora {
namespace {

using testing::kQuarter;

int errorCount(const Project& p) { return deriveFromProject(p).counts.errors; }

// The error-level issues left, with their notes, for a failure's message.
std::string errorsLeft(const Project& p) {
    std::string out;
    for (const ShownIssue& i : deriveFromProject(p).issues) {
        if (i.level != IssueLevel::Error) continue;
        out += "\n" + i.code + " at " + std::to_string(i.tick) + ":";
        for (int id : i.noteIds) {
            // The index is used without a check, so the ids of an issue must belong to the same
            // project. A note prints as pitch, length and hand, for example 72+96R.
            const Note& n = p.notes[*indexOfNote(p, id)];
            out += " " + std::to_string(n.pitch) + "+" + std::to_string(n.dur) + (n.hand == Hand::L ? "L" : "R");
        }
    }
    return out;
}

// The highest right-hand note of each onset, as ids.
std::vector<int> melodyOf(const Project& p) {
    std::map<Tick, const Note*> top;
    // The test for a missing onset comes first, so the stored pointer is not followed before there
    // is one. Of right-hand notes 60, 67 and 64 at one tick, 67 is kept, and of two equal pitches
    // the first. The map also puts the ids in order of time.
    for (const Note& n : p.notes)
        if (n.hand == Hand::R && !n.isSkipped() && (!top.count(n.tick) || top[n.tick]->pitch < n.pitch))
            top[n.tick] = &n;
    std::vector<int> ids;
    for (const auto& [tick, n] : top) ids.push_back(n->id);
    return ids;
}

// The id must exist in the project. The reference points into the project, so it must not be used
// after that project is gone.
const Note& noteOf(const Project& p, int id) { return p.notes[*indexOfNote(p, id)]; }

TEST(MakePlayable, ClearsEveryErrorKeepingTheMelodyAndMostNotes) {
    for (auto instrument : {kButtonAccordionB, kButtonAccordionC, kPianoAccordion}) {
        SCOPED_TRACE(instrument);
        ProjectPtr before = arrange(std::make_shared<const Project>(testing::pedalledPiece(instrument, 600)));
        PlayableResult result = makePlayable(before);
        // With no errors to clear, the same pointer must come back, not a copy, so a caller can
        // tell that nothing changed.
        if (result.report.errorsBefore == 0) {
            // The piano keyboard's arrangement already fits this texture.
            EXPECT_EQ(result.project, before) << instrument;
            continue;
        }
        const Project& after = *result.project;
        // The errors are counted afresh from the result, so a wrong number in the report could not
        // hide one that is left.
        EXPECT_EQ(errorCount(after), 0) << instrument << errorsLeft(after);
        EXPECT_EQ(result.report.errorsAfter, 0);
        EXPECT_GT(result.report.shortened, 0) << "the pedal comes out first";

        int sounding = 0, soundingBefore = 0;
        for (const Note& n : before->notes) soundingBefore += !n.isSkipped();
        for (const Note& n : after.notes) sounding += !n.isSkipped();
        // At least nine tenths of the sounding notes must remain. Multiplying first keeps the
        // whole-number division exact enough: 105 notes give 945 / 10, so 94.
        EXPECT_GE(sounding, soundingBefore * 9 / 10) << instrument;
        // The melody is taken from the project before the change. Taken afterwards, a dropped top
        // note would just be replaced by the next one down and go unnoticed.
        for (int id : melodyOf(*before)) {
            EXPECT_FALSE(noteOf(after, id).isSkipped()) << instrument << " melody note " << id;
            EXPECT_EQ(noteOf(after, id).pitch, noteOf(*before, id).pitch);
        }
        for (const Note& n : after.notes) {
            const Note& was = noteOf(*before, n.id);
            EXPECT_LE(n.dur, was.dur) << "notes are only ever shortened";
            EXPECT_GT(n.dur, 0);
        }
        EXPECT_EQ(makePlayable(result.project).project, result.project) << "nothing left to do";
    }
}

TEST(MakePlayable, WorksAroundLockedNotesAndNeverTouchesThem) {
    for (auto instrument : {kButtonAccordionB, kButtonAccordionC}) {
        SCOPED_TRACE(instrument);
        ProjectPtr p = arrange(std::make_shared<const Project>(testing::pedalledPiece(instrument, 200)));
        // The right hand's first chord and melody, held into the second
        // beat, given their fingers by hand: they fill the hand.
        std::vector<int> first;
        for (const Note& n : p->notes)
            if (n.tick == 0 && n.hand == Hand::R) first.push_back(n.id);
        // Each note is given the finger it already has. The fingering stays the same, but the note
        // now counts as locked.
        for (int id : first) p = setFinger(p, {id}, *noteOf(*p, id).assignment->finger);
        // If locking left no errors, makePlayable would have nothing to work around and the checks
        // below would prove little.
        ASSERT_GT(errorCount(*p), 0);
        PlayableResult result = makePlayable(p);
        const Project& after = *result.project;
        EXPECT_EQ(errorCount(after), 0) << errorsLeft(after);
        for (int id : first) {
            EXPECT_EQ(noteOf(after, id).dur, noteOf(*p, id).dur) << "locked notes keep their length";
            EXPECT_FALSE(noteOf(after, id).isSkipped());
        }
        EXPECT_GT(result.report.shortened, 0);
    }
}

TEST(MakePlayable, IsOneUndoStepAndSaysWhatChanged) {
    Translator t = testing::englishTranslator();
    EditorState state(t);
    state.openProject(arrange(std::make_shared<const Project>(testing::pedalledPiece(kButtonAccordionB, 200))), "Song",
                      std::nullopt);
    ProjectPtr before = state.project();
    makePlayableCommand(state);
    ASSERT_NE(state.project(), before);
    ASSERT_TRUE(state.message());
    EXPECT_TRUE(state.message()->text.starts_with("Made playable: ")) << state.message()->text;
    EXPECT_NE(state.message()->text.find(" notes shortened, "), std::string::npos);
    state.undo();
    EXPECT_EQ(state.project(), before);
    state.redo();
    makePlayableCommand(state);  // already playable: no new step
    // One undo must lead back to the original project. Had the second command added a step, this
    // undo would stop at the playable version instead.
    state.undo();
    EXPECT_EQ(state.project(), before);
}

}  // namespace
}  // namespace plivora
