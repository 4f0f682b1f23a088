// Qt's own texts follow the interface language through the translations
// installed with Qt.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/i18n/qt_translations.h"

namespace plivora::app {
namespace {

// The first entry of a text field's context menu, and a dialog's Cancel button.
struct QtTexts {
    QString undo, cancel;
};

QtTexts qtTexts() {
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    // The entry's text without the key the menu shows after a tab.
    return {menu->actions().front()->text().section('\t', 0, 0), box.button(QDialogButtonBox::Cancel)->text()};
}

TEST(QtTranslations, NamesFollowQtsFiles) {
    EXPECT_EQ(qtTranslationName("de"), "qtbase_de");
    EXPECT_EQ(qtTranslationName("pt-BR"), "qtbase_pt_BR");
}

TEST(QtTranslations, QtsOwnTextsSpeakTheChosenLanguage) {
    const QtTexts english = qtTexts();
    ASSERT_EQ(english.undo, "&Undo");
    ASSERT_EQ(english.cancel, "Cancel");
    struct Case {
        std::string code;
        QString undo, cancel;
    };
    const Case cases[] = {
        {"de", "&Rückgängig", "Abbrechen"},
        {"uk", "&Повернути", "Скасувати"},
        {"pl", "&Cofnij", "Anuluj"},
        {"pt-BR", "&Desfazer", "Cancelar"},
    };
    {
        QtTranslations translations;
        for (const Case& c : cases) {
            ASSERT_TRUE(translations.setLanguage(c.code)) << c.code;
            const QtTexts shown = qtTexts();
            EXPECT_EQ(shown.undo, c.undo) << c.code;
            EXPECT_EQ(shown.cancel, c.cancel) << c.code;
        }
        // Back to English: Qt's own texts again.
        EXPECT_FALSE(translations.setLanguage("en"));
        EXPECT_EQ(qtTexts().undo, english.undo);
        // Qt has no Slovenian: English, not the language before.
        ASSERT_TRUE(translations.setLanguage("de"));
        EXPECT_FALSE(translations.setLanguage("sl"));
        EXPECT_EQ(qtTexts().cancel, english.cancel);
        ASSERT_TRUE(translations.setLanguage("de"));
    }
    EXPECT_EQ(qtTexts().cancel, english.cancel) << "the translation leaves with its owner";
}

}  // namespace
}  // namespace plivora::app
