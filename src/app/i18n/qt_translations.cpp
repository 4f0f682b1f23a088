/*
 * Keeps at most one of Qt's own translations installed and replaces it when the language changes.
 */
#include "app/i18n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace plivora::app {

QString qtTranslationName(const std::string& code) {
    return "qtbase_" + QString::fromStdString(code).replace('-', '_');
}

QtTranslations::~QtTranslations() { remove(); }

void QtTranslations::remove() {
    // Uninstalled before it is freed, because the application holds only a plain pointer to it.
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
}

bool QtTranslations::setLanguage(const std::string& code) {
    // Done first, so that English or a failed load leaves no earlier language in force.
    remove();
    if (code == "en") return false;
    auto translator = std::make_unique<QTranslator>();
    // load() also tries the name without its region ("qtbase_pt"), never
    // another language.
    if (!translator->load(qtTranslationName(code), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(translator.get());
    // Moving the unique_ptr does not move the translator itself, so the pointer just installed
    // stays valid.
    translator_ = std::move(translator);
    return true;
}

}  // namespace plivora::app
