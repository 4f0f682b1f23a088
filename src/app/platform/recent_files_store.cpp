/*
 * Keeps the recent-files list in the user settings, passing it through the editor's own list rules
 * on each change.
 */
#include "app/platform/recent_files_store.h"

#include <QFileInfo>
#include <QStringList>

#include "app/platform/settings.h"
#include "editor/workflows/recent_files.h"

namespace plivora::app {

namespace {

constexpr char kRecentFilesKey[] = "plivora.recentFiles";
constexpr char kLastFolderKey[] = "plivora.lastFolder";

}  // namespace

std::vector<std::string> loadRecentFiles() {
    std::vector<std::string> files;
    for (const QString& path : userSettings().value(kRecentFilesKey).toStringList())
        files.push_back(path.toStdString());
    return files;
}

void rememberRecentFile(const std::string& path) {
    // Made absolute now, so the entry still resolves when a later run starts in another folder.
    const std::string absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    QStringList stored;
    // The qualified name picks the editor's list function; unqualified, it would name this one.
    for (const std::string& file : plivora::rememberRecentFile(loadRecentFiles(), absolute))
        stored << QString::fromStdString(file);
    QSettings settings(userSettings());
    settings.setValue(kRecentFilesKey, stored);
    settings.setValue(kLastFolderKey, QString::fromStdString(folderOfPath(absolute)));
}

std::vector<std::string> recentFilesOnDisk() {
    // Files that are gone are only left out of the offer; the stored list is not changed.
    return recentFilesToOffer(loadRecentFiles(),
                              [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); });
}

}  // namespace plivora::app
