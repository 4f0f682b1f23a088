/*
 * Checks the undo history, the editor state built on it and the translator that supplies its
 * texts. A history holds one present project between a past and a future stack: commits push the
 * present onto the past, and undo and redo move it from one stack to the other. The editor state
 * adds selection, file name, zoom and messages, which follow rules of their own when a project is
 * opened, edited or undone. The tests compare project pointers, so each version needs its own
 * object.
 */
#include <gtest/gtest.h>

#include "base/error.h"
#include "editor/editor_state.h"
#include "editor/project_history.h"
#include "editor/translator.h"
#include "support/english_translator.h"

namespace plivora {
namespace {

// Uses the C system, while a new editor state starts on the B system, so a test can see the
// instrument being taken over from an opened project.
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

TEST(ProjectHistory, UndoStackIsCappedAt200) {
    ProjectHistory h;
    std::vector<ProjectPtr> versions;
    for (int i = 0; i < 202; ++i) versions.push_back(projectWithNotes(i));
    h.reset(versions[0]);
    // The 201 commits would leave versions 0 to 200 in the past, one more than the cap, so the
    // oldest is dropped and 1 to 200 remain.
    for (int i = 1; i <= 201; ++i) h.commit(versions[static_cast<std::size_t>(i)]);
    EXPECT_EQ(h.past().size(), 200u);
    int undos = 0;
    while (h.canUndo()) {
        h.undo();
        ++undos;
    }
    EXPECT_EQ(undos, 200);
    EXPECT_EQ(h.present(), versions[1]);  // version 0 was dropped
    EXPECT_EQ(h.future().size(), 200u);
}

TEST(ProjectHistory, UndoRedoAndNewEdits) {
    ProjectHistory h;
    auto a = projectWithNotes(1), b = projectWithNotes(2), c = projectWithNotes(3), d = projectWithNotes(4);
    h.undo();  // nothing to undo, nothing present
    EXPECT_FALSE(h.hasPresent());
    h.reset(a);
    // A reset project is the starting point, with nothing before it to go back to.
    h.undo();
    EXPECT_EQ(h.present(), a);
    h.commit(b);
    h.commit(c);
    h.undo();
    h.undo();
    EXPECT_EQ(h.present(), a);
    EXPECT_TRUE(h.canRedo());
    h.redo();
    EXPECT_EQ(h.present(), b);
    h.commit(d);  // a new edit after undo empties the redo stack
    EXPECT_FALSE(h.canRedo());
    // With the redo stack empty this does nothing, so the new edit stays present.
    h.redo();
    EXPECT_EQ(h.present(), d);
    h.reset(c);
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
}

TEST(EditorState, StartsEmptyWithTheBuiltIns) {
    Translator t = englishTranslator();
    EditorState s(t);
    EXPECT_EQ(s.instrumentId, "button-accordion-b");
    EXPECT_EQ(s.instrumentOrder,
              (std::vector<std::string>{"button-accordion-b", "button-accordion-c", "piano-accordion"}));
    EXPECT_EQ(s.instruments.size(), 3u);
    EXPECT_FALSE(s.project());
    EXPECT_EQ(s.grid(), 240);
    EXPECT_EQ(s.prefs.pxPerBeat, 48);
    // The zoom is kept between 12 and 240 pixels per beat: 1000 ends at 240 and 1 at 12.
    s.setPxPerBeat(1000);
    EXPECT_EQ(s.prefs.pxPerBeat, 240);
    s.setPxPerBeat(1);
    EXPECT_EQ(s.prefs.pxPerBeat, 12);
}

TEST(EditorState, OpenProjectResetsAndReports) {
    Translator t = englishTranslator();
    EditorState s(t);
    // An edit, a selection and an open register bar come first, so that opening has something to
    // clear.
    s.applyEdit(projectWithNotes(1));
    s.select({1}, SelectMode::Replace);
    s.registerBar = RegisterBar{Hand::L, 3};
    s.openProject(projectWithNotes(12), "song", std::nullopt);
    EXPECT_EQ(s.openCount, 1);
    EXPECT_FALSE(s.history.canUndo());  // undo right after an open does nothing
    EXPECT_TRUE(s.selection.empty());
    EXPECT_FALSE(s.registerBar);
    EXPECT_EQ(s.fileName, "song");
    EXPECT_FALSE(s.filePath);  // imports never set the path
    EXPECT_EQ(s.instrumentId, "button-accordion-c");
    ASSERT_TRUE(s.message);
    EXPECT_EQ(s.message->kind, MessageKind::Info);
    EXPECT_EQ(s.message->text, "Opened: 12 notes");

    s.openProject(projectWithNotes(1), "saved", std::string("/tmp/saved.accproj"));
    EXPECT_EQ(s.openCount, 2);
    EXPECT_EQ(s.filePath, "/tmp/saved.accproj");
}

TEST(EditorState, MessagesSurviveUndoButNotEdits) {
    Translator t = englishTranslator();
    EditorState s(t);
    s.openProject(projectWithNotes(1), "a", std::nullopt);
    s.applyEdit(projectWithNotes(2));
    // The edit removes the message that opening the project had left.
    EXPECT_FALSE(s.message);
    s.showMessage(MessageKind::Error, "broken");
    s.undo();
    s.redo();
    ASSERT_TRUE(s.message);
    EXPECT_EQ(s.message->text, "broken");
    s.applyEdit(nullptr);  // an edit that produced nothing keeps the message
    EXPECT_TRUE(s.message);
    s.applyEdit(projectWithNotes(3));
    EXPECT_FALSE(s.message);
}

TEST(EditorState, SelectionModesAndStaleIds) {
    Translator t = englishTranslator();
    EditorState s(t);
    s.openProject(projectWithNotes(2), "a", std::nullopt);
    s.select({1, 2}, SelectMode::Replace);
    s.select({2, 3}, SelectMode::Toggle);
    // Toggling 2 and 3 on top of 1 and 2 takes out 2 and adds 3. The project has no note 3: ids
    // are not checked when selected.
    EXPECT_EQ(s.selection, (std::set<int>{1, 3}));
    s.select({}, SelectMode::Replace);
    EXPECT_TRUE(s.selection.empty());
    // undoing past added notes keeps their ids selected; they simply match nothing
    s.applyEdit(projectWithNotes(5));
    s.select({5}, SelectMode::Replace);
    s.undo();
    EXPECT_EQ(s.selection, (std::set<int>{5}));
    // A selected id may have no note in the present project, so code that uses the selection has
    // to look each id up and cope with a miss.
    EXPECT_FALSE(indexOfNote(*s.project(), 5));
}

TEST(Translator, LookupFallbacksAndPlaceholders) {
    Translator t = englishTranslator();
    // Nested objects are reached by a dotted key, so "open" inside "error" is "error.open".
    t.addLanguage("uk", R"({"barBeat": "Такт {{bar}}, доля {{beat}}", "error": {"open": "Не вдалося"}})");
    t.setLanguage("uk");
    EXPECT_EQ(t.text("barBeat", {{"bar", "3"}, {"beat", "2"}}), "Такт 3, доля 2");
    EXPECT_EQ(t.text("error.open"), "Не вдалося");
    EXPECT_EQ(t.text("saved"), "Project saved");      // English fallback
    EXPECT_EQ(t.text("no.such.key"), "no.such.key");  // the key itself
    // Here the caller's own text is returned for an unknown key, not the key.
    EXPECT_EQ(t.textOr("issue.odd-code", "odd-code"), "odd-code");
    // A placeholder without a value stays visible in the text, and one that is never closed is
    // left as it stands.
    EXPECT_EQ(fillPlaceholders("{{a}} and {{missing}} {{a}}", {{"a", "x"}}), "x and {{missing}} x");
    EXPECT_EQ(fillPlaceholders("unclosed {{a", {{"a", "x"}}), "unclosed {{a");
    EXPECT_THROW(t.addLanguage("de", "{oops"), Error);
}

TEST(Translator, EnglishReferenceIsComplete) {
    Translator t = englishTranslator();
    // The exact count means that adding or removing an English text must change this number too.
    EXPECT_EQ(t.keys("en").size(), 277u);
    // A sample of keys, plain and nested.
    for (const char* key :
         {"empty", "musicFontCredits", "license", "opened", "importing", "lilypondUnsandboxed", "barBeat", "summary",
          "issuesFirstShown", "error.lilypond.not-installed", "issue.reduced", "fingering.written.auto",
          "library.error.failed", "sources.choice.skip", "accompany.styles.bass", "room"})
        EXPECT_TRUE(t.has(key)) << key;
    EXPECT_EQ(t.text("summary", {{"notes", "10"}, {"errors", "0"}}), "Notes: 10 · errors: 0");
}

}  // namespace
}  // namespace plivora
