/*
 * Wraps a command in bubblewrap, or hands it back unchanged with the reason when bubblewrap does
 * not work here. A trial run with the same confinement decides which, and its answer is kept for
 * the life of the process.
 */
#include "app/platform/lilypond_sandbox.h"

#include <QProcess>
#include <QStandardPaths>

#include <mutex>

namespace plivora::app {

namespace {

constexpr int kProbeMs = 10000;

QStringList confinement() {
    return {"--ro-bind",
            "/",
            "/",
            "--dev",
            "/dev",
            "--proc",
            "/proc",
            "--unshare-net",
            "--unshare-pid",
            "--unshare-ipc",
            "--unshare-uts",
            "--new-session",
            "--die-with-parent"};
}

QString probe() {
    QString bwrap = QStandardPaths::findExecutable("bwrap");
    if (bwrap.isEmpty()) return "bubblewrap (bwrap) is not installed";
    QString truth = QStandardPaths::findExecutable("true");
    if (truth.isEmpty()) return "no \"true\" program to try bubblewrap with";
    QProcess process;
    process.setProgram(bwrap);
    // Being installed is not enough: the system may refuse the namespaces, and only a run with the
    // real options shows that.
    process.setArguments(confinement() << "--" << truth);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(kProbeMs)) return process.errorString();
    if (!process.waitForFinished(kProbeMs)) {
        process.kill();
        process.waitForFinished(-1);
        return "bubblewrap did not answer";
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return "";
    QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return said.isEmpty() ? QString("bubblewrap failed") : said;
}

}  // namespace

QString sandboxProblem() {
    static std::once_flag once;
    static QString problem;
    // call_once makes simultaneous first callers wait for the one probe, which can block for
    // several seconds.
    std::call_once(once, [] { problem = probe(); });
    return problem;
}

SandboxedCommand sandboxed(const QString& program, const QStringList& arguments, const QString& writableFolder,
                           const QString& workingFolder) {
    if (QString problem = sandboxProblem(); !problem.isEmpty()) return {program, arguments, problem};
    QStringList wrapped = confinement();
    // bubblewrap applies its mounts in order, so this bind must follow the read-only root to make
    // the one folder writable. TMPDIR points there because the usual temporary folder is read-only
    // inside. Everything after "--" belongs to the wrapped program.
    wrapped << "--bind" << writableFolder << writableFolder << "--setenv"
            << "TMPDIR" << writableFolder << "--chdir" << workingFolder << "--" << program << arguments;
    return {QStandardPaths::findExecutable("bwrap"), wrapped, {}};
}

}  // namespace plivora::app
