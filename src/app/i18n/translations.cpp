/*
 * Builds the translator from the JSON files in the program's resources, one language for each file
 * that opens.
 */
#include "app/i18n/translations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace plivora::app {

Translator loadTranslations() {
    Translator translator;
    const QStringList files = QDir(":/i18n").entryList({"*.json"}, QDir::Files, QDir::Name);
    for (const QString& fileName : files) {
        QFile file(":/i18n/" + fileName);
        if (!file.open(QIODevice::ReadOnly)) continue;
        QByteArray bytes = file.readAll();
        // The file name gives the code, so pt-BR.json is added as "pt-BR". The view points into
        // bytes, which has to live until the call returns.
        translator.addLanguage(QFileInfo(fileName).completeBaseName().toStdString(),
                               std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    translator.setLanguage("en");
    return translator;
}

}  // namespace plivora::app
