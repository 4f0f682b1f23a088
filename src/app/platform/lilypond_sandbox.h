#pragma once

#include <QString>
#include <QStringList>

namespace plivora::app {

// A LilyPond source is a program: its Scheme code runs with the rights of
// whoever runs LilyPond. So LilyPond runs inside bubblewrap: the whole file
// system read-only but for the run's private folder, no network, a session of
// its own, and gone when the run is.
struct SandboxedCommand {
    QString program;
    QStringList arguments;
    QString unsandboxedReason;  // set when bubblewrap cannot run here and the command runs as it is
};

SandboxedCommand sandboxed(const QString& program, const QStringList& arguments, const QString& writableFolder,
                           const QString& workingFolder);

// Why bubblewrap cannot run here ("" when it can). Found out once per process.
QString sandboxProblem();

}  // namespace plivora::app
