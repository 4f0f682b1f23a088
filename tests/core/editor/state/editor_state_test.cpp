/*
 * Exercises the undo history, the editor state built on it and the translator that words its
 * messages. Projects are passed as shared pointers, so the history checks compare identity, not
 * content. An operation on the state returns the change flags it caused and also adds them to a
 * pending set, which takeChanges hands over and empties. A test that wants the effect of a single
 * operation must therefore take the flags of its set-up first. The translator tests cover key
 * lookup, the fallback to English and placeholder filling.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/error.h"
#include "editor/state/editor_state.h"
#include "editor/state/project_history.h"
#include "editor/state/translator.h"
#include "support/english_translator.h"

namespace plivora {
namespace {

// Notes get consecutive ids from firstId, so (2, 10) yields ids 10 and 11, and keep the defaults
// in their other fields. The C-system accordion differs from the instrument a new state starts
// with, so the first open of such a project also switches the instrument.
ProjectPtr projectWithNotes(int count, int firstId = 1) {
    auto p = std::make_shared<Project>();
    p->instrument = builtInInstrument(kButtonAccordionC);
    std::vector<Note> notes;
    for (int i = 0; i < count; ++i) {
        Note n;
        n.id = firstId + i;
        notes.push_back(n);
    }
    p->notes = NoteList(std::move(notes));
    return p;
}

using testing::englishTranslator;

// Each commit moves the former present onto the past. After the reset to version 0, 201 commits
// would leave versions 0 to 200 there, one more than the cap, so the oldest goes.
TEST(ProjectHistory, UndoStackIsCappedAt200) {
    ProjectHistory h;
    std::vector<ProjectPtr> versions;
    for (int i = 0; i < 202; ++i) versions.push_back(projectWithNotes(i));
    h.reset(versions[0]);
    for (int i = 1; i <= 201; ++i) h.commit(versions[static_cast<std::size_t>(i)]);
    EXPECT_EQ(h.past().size(), 200u);
    int undos = 0;
    // The loop relies on canUndo turning false once the past is empty. Each undo hands the present
    // over to the future, which ends up with versions 2 to 201.
    while (h.canUndo()) {
        h.undo();
        ++undos;
    }
    EXPECT_EQ(undos, 200);
    EXPECT_EQ(h.present(), versions[1]);  // version 0 was dropped
    EXPECT_EQ(h.future().size(), 200u);
}

// Walks one history through its edges: undo before any reset, undo straight after a reset, redo
// with an empty redo stack, and a reset over existing edits.
TEST(ProjectHistory, UndoRedoAndNewEdits) {
    ProjectHistory h;
    auto a = projectWithNotes(1), b = projectWithNotes(2), c = projectWithNotes(3), d = projectWithNotes(4);
    h.undo();  // nothing to undo, nothing present
    EXPECT_FALSE(h.hasPresent());
    h.reset(a);
    h.undo();
    EXPECT_EQ(h.present(), a);
    h.commit(b);
    h.commit(c);
    // The present goes from c to b and then to a, leaving b and c to redo.
    h.undo();
    h.undo();
    EXPECT_EQ(h.present(), a);
    EXPECT_TRUE(h.canRedo());
    h.redo();
    EXPECT_EQ(h.present(), b);
    h.commit(d);  // a new edit after undo empties the redo stack
    EXPECT_FALSE(h.canRedo());
    // With the redo stack emptied by the commit, this redo must leave d in place.
    h.redo();
    EXPECT_EQ(h.present(), d);
    // At this point a and b can still be undone, so the reset has something to clear.
    h.reset(c);
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
}

TEST(EditorState, StartsEmptyWithTheBuiltIns) {
    Translator t = englishTranslator();
    EditorState s(t);
    EXPECT_EQ(s.instrumentId(), "button-accordion-b");
    EXPECT_EQ(s.instrumentOrder(),
              (std::vector<std::string>{"button-accordion-b", "button-accordion-c", "piano-accordion"}));
    EXPECT_EQ(s.instruments().size(), 3u);
    EXPECT_FALSE(s.project());
    EXPECT_EQ(s.grid(), 240);
    EXPECT_EQ(s.prefs().pxPerBeat, 48);
    // The zoom is clamped to the range 12 to 240 rather than rejected: 1000 becomes 240 and 1
    // becomes 12.
    s.setPxPerBeat(1000);
    EXPECT_EQ(s.prefs().pxPerBeat, 240);
    s.setPxPerBeat(1);
    EXPECT_EQ(s.prefs().pxPerBeat, 12);
}

TEST(EditorState, OpenProjectResetsAndReports) {
    Translator t = englishTranslator();
    EditorState s(t);
    // An edit, a selection and a register bar are set up first, so that the open has old state to
    // clear.
    s.applyEdit(projectWithNotes(1));
    s.select({1}, SelectMode::Replace);
    s.setRegisterBar(RegisterBar{Hand::L, 3});
    s.openProject(projectWithNotes(12), "song", std::nullopt);
    EXPECT_EQ(s.openCount(), 1);
    EXPECT_FALSE(s.history().canUndo());  // undo right after an open does nothing
    EXPECT_TRUE(s.selection().empty());
    EXPECT_FALSE(s.registerBar());
    EXPECT_EQ(s.fileName(), "song");
    EXPECT_FALSE(s.filePath());  // imports never set the path
    // The instrument follows the opened project; a new state would have the B system here.
    EXPECT_EQ(s.instrumentId(), "button-accordion-c");
    ASSERT_TRUE(s.message());
    EXPECT_EQ(s.message()->kind, MessageKind::Info);
    EXPECT_EQ(s.message()->text, "Opened: 12 notes");

    // A path passed to the open is kept, unlike in the import above, which passes none.
    s.openProject(projectWithNotes(1), "saved", std::string("/tmp/saved.accproj"));
    EXPECT_EQ(s.openCount(), 2);
    EXPECT_EQ(s.filePath(), "/tmp/saved.accproj");
}

TEST(EditorState, MessagesSurviveUndoButNotEdits) {
    Translator t = englishTranslator();
    EditorState s(t);
    s.openProject(projectWithNotes(1), "a", std::nullopt);
    // The open left its own message, and a real edit clears it.
    s.applyEdit(projectWithNotes(2));
    EXPECT_FALSE(s.message());
    s.showMessage(MessageKind::Error, "broken");
    s.undo();
    s.redo();
    ASSERT_TRUE(s.message());
    EXPECT_EQ(s.message()->text, "broken");
    s.applyEdit(nullptr);  // an edit that produced nothing keeps the message
    EXPECT_TRUE(s.message());
    s.applyEdit(projectWithNotes(3));
    EXPECT_FALSE(s.message());
}

TEST(EditorState, SelectionModesAndStaleIds) {
    Translator t = englishTranslator();
    EditorState s(t);
    s.openProject(projectWithNotes(2), "a", std::nullopt);
    s.select({1, 2}, SelectMode::Replace);
    // Toggling flips each id on its own: 2 was selected and leaves, 3 was not and enters. The
    // project has only notes 1 and 2, so ids are not checked against it.
    s.select({2, 3}, SelectMode::Toggle);
    EXPECT_EQ(s.selection(), (std::set<int>{1, 3}));
    s.select({}, SelectMode::Replace);
    EXPECT_TRUE(s.selection().empty());
    // undoing past added notes keeps their ids selected; they simply match nothing
    s.applyEdit(projectWithNotes(5));
    // Note 5 exists only in the edited project, so the undo leaves an id that indexOfNote can't
    // find. Code that uses the selection has to cope with such ids.
    s.select({5}, SelectMode::Replace);
    s.undo();
    EXPECT_EQ(s.selection(), (std::set<int>{5}));
    EXPECT_FALSE(indexOfNote(*s.project(), 5));
}

// Each operation reports exactly what it changed, from a state with an open
// project (the C-system accordion's), two selected notes and a message.
TEST(EditorState, EachOperationReportsWhatItChanged) {
    Translator t = englishTranslator();
    const ProjectPtr edited = projectWithNotes(4);
    using C = Changes;
    // One row of the table: a label for failures, an operation that returns the flags it reports,
    // and the flags expected. An empty expected value means that nothing changed.
    struct Case {
        const char* what;
        std::function<Changes(EditorState&)> operation;
        Changes expected;
    };
    const Case cases[] = {
        {"an edit", [&](EditorState& s) { return s.applyEdit(edited); }, C::Project | C::Message},
        {"an edit with nothing new", [](EditorState& s) { return s.applyEdit(s.project()); }, {}},
        {"no edit", [](EditorState& s) { return s.applyEdit(nullptr); }, {}},
        {"undo with nothing to undo", [](EditorState& s) { return s.undo(); }, {}},
        {"undo of an edit",
         [&](EditorState& s) {
             // The edit's own flags are taken here; otherwise the check after the operation would
             // find Project and Message instead of the undo's Project alone.
             s.applyEdit(edited);
             s.takeChanges();
             return s.undo();
         },
         C::Project},
        {"another open of the same instrument",
         [](EditorState& s) { return s.openProject(projectWithNotes(2, 10), "b", std::nullopt); },
         C::Project | C::Selection | C::Message},
        {"a save", [](EditorState& s) { return s.markSaved(s.project(), "/music/b.accproj"); }, C::Project},
        {"a LilyPond run", [](EditorState& s) { return s.startImport("song.ly"); }, C::Project},
        {"no LilyPond run ends", [](EditorState& s) { return s.finishImport(); }, {}},
        {"the same selection",
         [](EditorState& s) {
             // The selection is a set, so naming the same two notes in another order changes
             // nothing.
             return s.select({2, 1}, SelectMode::Replace);
         },
         {}},
        {"a toggled note", [](EditorState& s) { return s.select({2}, SelectMode::Toggle); }, C::Selection},
        {"a register bar",
         [](EditorState& s) {
             // The register bar has no flag of its own and is reported as a selection change.
             return s.setRegisterBar(RegisterBar{Hand::L, 2});
         },
         C::Selection},
        {"the same message",
         [](EditorState& s) {
             // Kind, key and count equal those of the message the three-note open left, so there
             // is nothing new to report.
             return s.report(MessageKind::Info, "opened", {{"count", "3"}});
         },
         {}},
        {"another message", [](EditorState& s) { return s.showMessage(MessageKind::Error, "broken"); }, C::Message},
        {"the message cleared", [](EditorState& s) { return s.clearMessage(); }, C::Message},
        {"the zoom beyond its limit", [](EditorState& s) { return s.setPxPerBeat(1000); }, C::View},
        {"the zoom it has", [](EditorState& s) { return s.setPxPerBeat(48); }, {}},
        {"note names",
         [](EditorState& s) {
             // Preferences are replaced as a whole, so the current ones are copied and one field
             // is altered.
             ViewPreferences prefs = s.prefs();
             prefs.names = NoteNames::German;
             return s.setPreferences(prefs);
         },
         C::View},
        {"the instrument in force", [](EditorState& s) { return s.setInstrument("button-accordion-c"); }, {}},
        {"another instrument", [](EditorState& s) { return s.setInstrument("piano-accordion"); }, C::View},
        {"a dialog", [](EditorState& s) { return s.openDialog(dialog::Fingering{}); }, C::Dialog},
        {"the open dialog for another errand",
         [](EditorState& s) {
             // The first dialog's flag is taken, then the same type of dialog is opened with an
             // argument. No change is reported, so the flag depends on which dialog is open, not
             // on what it was opened with.
             s.openDialog(dialog::ScoreInfo{});
             s.takeChanges();
             return s.openDialog(dialog::ScoreInfo{ExportKind::File});
         },
         {}},
        {"no dialog to close", [](EditorState& s) { return s.closeDialog(); }, {}},
    };
    for (const Case& c : cases) {
        // Each row gets a new state, so the order of the rows doesn't matter.
        EditorState s(t);
        s.openProject(projectWithNotes(3), "a", "/music/a.accproj");
        s.select({1, 2}, SelectMode::Replace);
        // Drops the flags of the open and the selection; without this the second check below would
        // see them too.
        s.takeChanges();
        const Changes reported = c.operation(s);
        EXPECT_TRUE(reported == c.expected) << c.what;
        // The return value must not use up the pending flags: a caller may ignore it and still
        // collect the same changes later.
        EXPECT_TRUE(s.takeChanges() == c.expected) << c.what << ": the state keeps what it reported";
    }
}

// A command of several operations reports them all, once.
TEST(EditorState, ChangesAddUpUntilTaken) {
    Translator t = englishTranslator();
    EditorState s(t);
    EXPECT_TRUE(s.openProject(projectWithNotes(3), "a", std::nullopt) ==
                (Changes::Project | Changes::Message | Changes::View))
        << "the project brings the C-system accordion; nothing was selected";
    s.select({3}, SelectMode::Replace);
    // An open dialog makes the state busy until it is closed.
    s.openDialog(dialog::Accompany{});
    EXPECT_TRUE(s.busy());
    EXPECT_TRUE(s.takeChanges() ==
                (Changes::Project | Changes::Message | Changes::View | Changes::Selection | Changes::Dialog));
    EXPECT_TRUE(s.takeChanges().none());
    s.closeDialog();
    EXPECT_FALSE(s.busy());
    EXPECT_TRUE(s.takeChanges() == Changes::Dialog);
}

TEST(Translator, LookupFallbacksAndPlaceholders) {
    Translator t = englishTranslator();
    // Dots in a key step into nested objects, so error.open finds the text under error. This table
    // has no entry for saved, which forces the fallback tested below.
    t.addLanguage("uk", R"({"barBeat": "Такт {{bar}}, доля {{beat}}", "error": {"open": "Не вдалося"}})");
    t.setLanguage("uk");
    EXPECT_EQ(t.text("barBeat", {{"bar", "3"}, {"beat", "2"}}), "Такт 3, доля 2");
    EXPECT_EQ(t.text("error.open"), "Не вдалося");
    EXPECT_EQ(t.text("saved"), "Project saved");      // English fallback
    EXPECT_EQ(t.text("no.such.key"), "no.such.key");  // the key itself
    EXPECT_EQ(t.textOr("issue.odd-code", "odd-code"), "odd-code");
    // A placeholder is filled wherever it occurs, and one without a value stays as written, as
    // does an unclosed one.
    EXPECT_EQ(fillPlaceholders("{{a}} and {{missing}} {{a}}", {{"a", "x"}}), "x and {{missing}} x");
    EXPECT_EQ(fillPlaceholders("unclosed {{a", {{"a", "x"}}), "unclosed {{a");
    EXPECT_THROW(t.addLanguage("de", "{oops"), Error);
}

TEST(Translator, EnglishReferenceIsComplete) {
    Translator t = englishTranslator();
    // The count is exact, so adding or removing an English key means changing this number as well.
    EXPECT_EQ(t.keys("en").size(), 287u);
    for (const char* key :
         {"empty", "musicFontCredits", "license", "opened", "importing", "lilypondUnsandboxed", "barBeat", "summary",
          "issuesFirstShown", "error.lilypond.not-installed", "issue.reduced", "fingering.written.auto",
          "library.error.failed", "sources.choice.skip", "accompany.styles.bass", "room"})
        EXPECT_TRUE(t.has(key)) << key;
    EXPECT_EQ(t.text("summary", {{"notes", "10"}, {"errors", "0"}}), "Notes: 10 · errors: 0");
}

}  // namespace
}  // namespace plivora
