/*
 * Loads the recordings and their licence text from Qt resources compiled into the program.
 */
#include "app/platform/sample_resources.h"

#include <QFile>

namespace plivora::app {

SampleFetch sampleResourceFetch() {
    return [](const std::string& asset) {
        SampleFetchResult result;
        result.location = ":/samples/" + asset + ".flac";
        QFile file(QString::fromStdString(result.location));
        if (!file.open(QIODevice::ReadOnly)) {
            // The reason goes into the status while ok is left unset, so the caller can report it
            // along with the location.
            result.status = file.errorString().toStdString();
            return result;
        }
        QByteArray data = file.readAll();
        result.bytes.assign(data.begin(), data.end());
        result.ok = true;
        return result;
    };
}

QString samplesLicenseText() {
    QFile file(":/samples/LICENSE.md");
    // An unreadable page gives an empty string.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace plivora::app
