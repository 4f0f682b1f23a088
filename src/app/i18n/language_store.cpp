/*
 * Reads and writes the interface language under one key of the user's settings, and lists the
 * languages the system prefers.
 */
#include "app/i18n/language_store.h"

#include <QLocale>

#include "app/platform/settings.h"

namespace plivora::app {

namespace {

constexpr char kLanguageKey[] = "plivora.lang";

}  // namespace

std::optional<std::string> storedLanguage() {
    QSettings settings(userSettings());
    if (settings.status() != QSettings::NoError) return std::nullopt;
    QVariant value = settings.value(kLanguageKey);
    // An invalid value means the key is absent; an empty text that was stored still comes back as
    // an empty string.
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
}

void storeLanguage(const std::string& code) {
    QSettings settings(userSettings());
    // QSettings may hold the value in memory at first and writes it out at the latest when
    // settings is destroyed on return.
    settings.setValue(kLanguageKey, QString::fromStdString(code));
}

std::vector<std::string> systemLanguages() {
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages()) languages.push_back(language.toStdString());
    return languages;
}

}  // namespace plivora::app
