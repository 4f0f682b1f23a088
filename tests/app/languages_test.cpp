// The interface switched through every language in the running window.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include "app/i18n/language_store.h"
#include "app/i18n/translations.h"
#include "app/platform/settings.h"
#include "app/shell/application.h"
#include "app/shell/main_window.h"
#include "app/shell/toolbar.h"
#include "core/editor/workflows/fake_platform.h"
#include "editor/state/languages.h"
#include "editor/workflows/open_workflow.h"
#include "editor/workflows/toolbar_commands.h"
#include "support/midi_builder.h"

namespace plivora::app {
namespace {

// Four notes from 72 up to 78 in whole tones and a low 36 after them: five in all, the count that
// the "opened" message must show later.
Bytes song() {
    plivora::testing::MidiTrackBuilder t;
    t.name("Song");
    for (int k = 0; k < 4; ++k) t.noteOn(0, 0, 72 + 2 * k).noteOff(96, 0, 72 + 2 * k);
    t.noteOn(0, 0, 36).noteOff(96, 0, 36).endOfTrack();
    return plivora::testing::midiFile(0, 96, {t});
}

// Every text a widget shows or tells: its text, items, tooltip, placeholder
// and accessible name.
void textsOf(QWidget* w, QStringList& out) {
    // A rich text label is reduced to its plain text first, because its markup would keep the
    // anchored patterns from matching the words.
    if (auto* label = qobject_cast<QLabel*>(w))
        out << (label->textFormat() == Qt::PlainText ? label->text()
                                                     : QTextDocumentFragment::fromHtml(label->text()).toPlainText());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) out << button->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    if (auto* line = qobject_cast<QLineEdit*>(w)) out << line->placeholderText();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) out << edit->placeholderText();
    // These are added for every kind of widget and are often empty. shownTexts() drops the empty
    // ones.
    out << w->toolTip() << w->accessibleName();
}

// The toolbar whole (its menus too), everything else as far as it is shown.
QStringList shownTexts(MainWindow& window) {
    QStringList texts;
    QWidget* toolbar = &window.toolbar();
    textsOf(toolbar, texts);
    // The toolbar's children are taken whether visible or not, since its menus are closed while
    // the test runs.
    for (QWidget* w : toolbar->findChildren<QWidget*>()) textsOf(w, texts);
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->isVisible() && !toolbar->isAncestorOf(w)) textsOf(w, texts);
    // With the empty texts gone, the size of the list says how much wording was really found.
    texts.removeAll(QString());
    return texts;
}

// The texts of `from` that `to` words differently, as patterns whose
// placeholders stand for anything.
std::vector<std::pair<QRegularExpression, std::string>> leftovers(const Translator& t, const std::string& from,
                                                                  const std::string& to) {
    std::vector<std::pair<QRegularExpression, std::string>> patterns;
    // A key is passed over when the new language lacks it or words it the same, as with a
    // loanword: such a text on the screen would not prove that a widget was left behind.
    for (const std::string& key : t.keys(from)) {
        const std::string* old = t.textIn(from, key);
        const std::string* now = t.textIn(to, key);
        // The language list names every language in its own words.
        if (!now || *old == *now || key == "languageName") continue;
        // Escaping comes first so that dots and brackets in the text match only themselves. It
        // also turns {{count}} into \{\{count\}\}, the form that the next replacement looks for
        // and changes into .* to stand for any number or name.
        QString pattern = QRegularExpression::escape(QString::fromStdString(*old));
        pattern.replace(QRegularExpression(R"(\\\{\\\{\w+\\\}\\\})"), ".*");
        // The pattern must cover the whole text. Otherwise a short word would be reported wherever
        // a longer text of the new language happens to contain it.
        patterns.emplace_back(QRegularExpression(QRegularExpression::anchoredPattern(pattern)), key);
    }
    return patterns;
}

TEST(LanguageSwitch, EveryTextFollowsTheChosenLanguage) {
    EditorController editor(loadTranslations());
    MainWindow window(editor);
    plivora::testing::FakePlatform platform;
    window.setPlatform(&platform);
    window.show();
    platform.files["/m/Song.mid"] = song();
    editor.update([&](EditorState& s) { openPath(s, platform, "/m/Song.mid", [&] { editor.changed(); }); });
    platform.runPending();
    ASSERT_TRUE(editor.project());
    std::vector<int> all;
    for (const Note& n : editor.project()->notes) all.push_back(n.id);
    // With every note selected, the window also has to show the texts that belong to a selection.
    editor.select(all, SelectMode::Replace);
    // The dialogs open one at a time: one of them while the language changes,
    // each of the others after it.
    const std::vector<std::function<void(EditorState&)>> dialogs{
        openStavesDialog,
        [](EditorState& s) { s.openDialog(dialog::ScoreInfo{}); },
        [](EditorState& s) { s.openDialog(dialog::Fingering{}); },
        [](EditorState& s) { s.openDialog(dialog::Library{}); },
    };
    // Replaces whatever dialog is open and lets the window build it before its texts are read.
    // Index 0 is the state without a dialog, so the assertion catches one that did not open.
    auto openDialog = [&](std::size_t i) {
        editor.update(dialogs[i]);
        QApplication::processEvents();
        ASSERT_NE(editor.state().dialog().index(), 0u);
    };
    // Kept for a comparison by pointer at the end: any edit on the way would have put another
    // project in its place.
    ProjectPtr project = editor.project();

    auto* list = window.findChild<QComboBox*>("languageList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 12);
    EXPECT_EQ(list->itemText(0), "Українська");
    EXPECT_EQ(list->itemText(9), "Português (Brasil)");
    EXPECT_EQ(list->currentData().toString(), "en");

    std::string previous = "en";
    std::size_t switches = 0;
    // Ukrainian first, then back to English, then the rest.
    for (const std::string& code : interfaceLanguages()) {
        // The dialog open during the switch rotates: the first four languages use 0, 1, 2 and 3,
        // the fifth uses 0 again. So each dialog is tried both ways, changed while open and opened
        // afterwards.
        const std::size_t during = switches++ % dialogs.size();
        openDialog(during);
        // Setting the index from code still emits the combo box's change signal, so the switch
        // takes the same way as a choice by the user.
        list->setCurrentIndex(list->findData(QString::fromStdString(code)));
        QApplication::processEvents();
        ASSERT_EQ(editor.translator().language(), code);
        EXPECT_EQ(list->currentData().toString().toStdString(), code);
        EXPECT_EQ(list->accessibleName().toStdString(), editor.translator().text("language"));
        // Only the first two letters are compared, because QLocale writes pt_BR where the language
        // code is pt-BR.
        EXPECT_EQ(window.locale().name().left(2).toStdString(), code.substr(0, 2));
        // The dialog that was open during the switch is read first, before openDialog() replaces
        // it with the next one.
        QStringList texts = shownTexts(window);
        for (std::size_t i = 0; i < dialogs.size(); ++i) {
            if (i == during) continue;
            openDialog(i);
            texts += shownTexts(window);
        }
        // Guards the search below, which would pass without finding anything if no texts had been
        // collected.
        EXPECT_GT(texts.size(), 100) << "the dialogs and the panel are there";
        // A widget that missed this switch still shows the previous language, and one that is
        // never translated shows English, so both are searched for.
        for (const std::string& from : {std::string("en"), previous}) {
            if (from == code) continue;
            for (const auto& [pattern, key] : leftovers(editor.translator(), from, code))
                for (const QString& text : texts)
                    EXPECT_FALSE(pattern.match(text).hasMatch())
                        << code << " shows the " << from << " text of " << key << ": " << text.toStdString();
        }
        // The message was given when the file was opened, before any switch. It must follow the
        // language too, with its count of 5 kept.
        EXPECT_EQ(editor.state().message()->text, editor.translator().text("opened", {{"count", "5"}}));
        previous = code;
    }
    EXPECT_EQ(editor.project(), project) << "the project is untouched";
    // Neither opening the file, nor the dialogs, nor the switches may leave an undo step.
    EXPECT_EQ(editor.state().history().past().size(), 0u);
}

// The choice made in the toolbar is kept, and the next start begins with it.
TEST(LanguageSwitch, TheChoiceIsKeptForTheNextStart) {
    QTemporaryDir config;
    // This path holds for the whole process and affects only QSettings objects made afterwards, so
    // it is set before anything reads or stores a language. It keeps the test away from the user's
    // own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    EXPECT_EQ(storedLanguage(), std::nullopt);
    {
        EditorController editor(loadTranslations());
        // From here on a chosen language is handed to storeLanguage, which writes it to the
        // settings.
        editor.setLanguageStore(storeLanguage);
        editor.setLanguage("xx");  // not one of ours: nothing changes
        EXPECT_EQ(editor.translator().language(), "en");
        EXPECT_EQ(storedLanguage(), std::nullopt);
        editor.setLanguage("uk");
    }
    EXPECT_EQ(storedLanguage(), "uk");
    // A stored choice wins over the system's languages, although German stands first among them.
    EXPECT_EQ(initialLanguage(storedLanguage(), {"de-DE", "en"}), "uk");
    // A stored value that is no known language is ignored, and the system's list decides: de-DE
    // leads to de.
    QSettings(userSettings()).setValue("plivora.lang", "klingon");
    EXPECT_EQ(initialLanguage(storedLanguage(), {"de-DE", "en"}), "de");
    // Put back so that later tests in this process do not look into the temporary folder, which is
    // deleted when this test ends.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

TEST(LanguageSwitch, StartingWithALanguage) {
    std::ostringstream err;
    auto start = editorStartWithLanguage({"--lang", "pt-BR", "song.mid"}, err);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->language, "pt-BR");
    EXPECT_EQ(start->file, "song.mid");
    start = editorStartWithLanguage({"--lang", "sr"}, err);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->file, "");
    EXPECT_TRUE(err.str().empty());
    // Each line fails for a reason of its own: no code after --lang, a code that is not offered,
    // the wrong letter case, and two files instead of one.
    const std::vector<std::vector<std::string>> bad{
        {"--lang"}, {"--lang", "ru"}, {"--lang", "pt-br"}, {"--lang", "uk", "a.mid", "b.mid"}};
    for (const std::vector<std::string>& args : bad) {
        std::ostringstream why;
        EXPECT_FALSE(editorStartWithLanguage(args, why));
        EXPECT_FALSE(why.str().empty());
    }
}

}  // namespace
}  // namespace plivora::app
