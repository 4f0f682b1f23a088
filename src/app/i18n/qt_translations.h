#pragma once

#include <QTranslator>

#include <memory>
#include <string>

namespace plivora::app {

// Qt's own texts (the file dialog, context menus, standard buttons) in the
// interface language, from the translations installed with Qt. English, and a
// language Qt has no translation for, leave Qt's English texts.
class QtTranslations {
public:
    QtTranslations() = default;
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;
    ~QtTranslations();

    // Replaces the translation in force by that of the language; true when one
    // was found and installed.
    bool setLanguage(const std::string& code);

private:
    void remove();
    std::unique_ptr<QTranslator> translator_;
};

// The base name of Qt's translation for a language: "qtbase_pt_BR" for "pt-BR".
QString qtTranslationName(const std::string& code);

}  // namespace plivora::app
