/*
 * Keeps the list of known authors as compact JSON text under one settings key. Adding a name is a
 * read, a merge through rememberAuthor and, if needed, a write of the whole list.
 */
#include "app/platform/known_authors_store.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "app/platform/settings.h"
#include "editor/workflows/known_authors.h"

namespace plivora::app {

namespace {

constexpr char kAuthorsKey[] = "plivora.authors";

}  // namespace

std::vector<std::string> loadKnownAuthors() {
    QSettings settings(userSettings());
    QJsonDocument stored = QJsonDocument::fromJson(settings.value(kAuthorsKey).toString().toUtf8());
    std::vector<std::string> authors;
    // Text that does not parse gives a null document, which is no array, so missing and damaged
    // values both end here.
    if (!stored.isArray()) return authors;
    for (const QJsonValue& v : stored.array())
        if (v.isString()) authors.push_back(v.toString().toStdString());
    return authors;
}

void storeKnownAuthors(const std::vector<std::string>& authors) {
    QJsonArray array;
    for (const std::string& a : authors) array.append(QString::fromStdString(a));
    QSettings settings(userSettings());
    settings.setValue(kAuthorsKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

void rememberKnownAuthor(const std::string& name) {
    std::vector<std::string> authors = loadKnownAuthors();
    std::vector<std::string> remembered = rememberAuthor(authors, name);
    // A name that leaves the list unchanged causes no write.
    if (remembered != authors) storeKnownAuthors(remembered);
}

}  // namespace plivora::app
