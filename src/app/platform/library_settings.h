#pragma once

#include <string>

#include "app/platform/settings.h"

namespace plivora::app {

// The library service's base URL, a setting ("plivora.libraryUrl"); empty
// when it is not set, which fails as an address without a scheme.
inline std::string libraryBaseUrl() {
    QSettings settings(userSettings());
    return settings.value("plivora.libraryUrl").toString().trimmed().toStdString();
}

// Keeps the address for the next sends and the next runs.
inline void storeLibraryBaseUrl(const std::string& url) {
    QSettings settings(userSettings());
    settings.setValue("plivora.libraryUrl", QString::fromStdString(url).trimmed());
}

}  // namespace plivora::app
