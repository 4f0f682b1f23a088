/*
 * Finds a LilyPond executable, runs it over one source file and turns what it leaves behind into a
 * LilyPondResult. runLilyPond drives the rest: it puts the settings text into a temporary folder,
 * has sandboxed build the command, and watches the process for its end, a cancel or the time
 * limit. The events come back through a file in that folder, whose path the process gets in an
 * environment variable, while error output is collected through a pipe. readEvents must run before
 * the folder is removed on return.
 */
#include "app/platform/lilypond_runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#include "app/platform/lilypond_sandbox.h"
#include "app/platform/settings.h"
#include "import/lilypond/lilypond_event_text.h"
#include "io/utf8.h"

namespace plivora::app {

namespace {

constexpr char kEventsVariable[] = "ACCORDION_EVENTS";
constexpr char kTimeoutKey[] = "plivora.lilypondTimeoutSeconds";
// What is kept of LilyPond's error output: its first errors say what is wrong.
constexpr qsizetype kMaxErrorBytes = 64 * 1024;
// Also the longest a cancel or a passed time limit normally goes unnoticed.
constexpr int kPollMs = 50;

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

bool isFile(const QString& path) {
    QFileInfo info(path);
    return info.exists() && info.isFile();
}

// Kills LilyPond and whatever it started: it leads its own process group (in
// the sandbox, bubblewrap leads it, and its end takes everything inside along).
void killRun(QProcess& process) {
#ifdef Q_OS_UNIX
    // A negative pid addresses the whole process group, whose id equals the child's pid because
    // the child called setpgid(0, 0). The check for pid > 0 matters: kill with 0 would signal the
    // program's own group.
    if (qint64 pid = process.processId(); pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
#endif
    process.kill();
    // Waits without limit so that the process is gone before the caller returns and its temporary
    // folder is removed.
    process.waitForFinished(-1);
}

void keepErrors(QProcess& process, QByteArray& errors) {
    // The pipe is emptied even when the limit is reached, and the surplus dropped. With 65000
    // bytes kept and 1000 more arriving, 536 are added, which makes 65536.
    QByteArray more = process.readAllStandardError();
    if (errors.size() < kMaxErrorBytes) errors += more.left(kMaxErrorBytes - errors.size());
}

LilyPondResult failed(const QString& why) { return LilyPondResult::failed(why.trimmed().toStdString()); }

bool isBlank(const QByteArray& text) {
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return false;
    return true;
}

// The events text, or the failure that its absence or damage means.
LilyPondResult readEvents(const QString& path, const QProcess& process, const QByteArray& errors) {
    QString errorText = QString::fromUtf8(errors);  // invalid bytes become U+FFFD
    QFile file(path);
    if (!file.exists()) return failed(errorText);
    // Checked before reading, so that an oversized file is never loaded into memory. The shift by
    // 20 turns bytes into MB for the message.
    if (file.size() > static_cast<qint64>(kMaxLilyPondEventsBytes))
        return failed(QString("LilyPond wrote more than %1 MB of events").arg(kMaxLilyPondEventsBytes >> 20));
    if (!file.open(QIODevice::ReadOnly)) return failed(file.errorString());
    QByteArray events = file.readAll();
    if (!isValidUtf8(std::string_view(events.constData(), static_cast<std::size_t>(events.size()))))
        return failed(errorText);
    // Nothing interpreted and LilyPond reports failure: the file did not
    // compile, and LilyPond's own words say why.
    bool lilypondFailed = process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0;
    // All three conditions are needed. Events that are not blank count as a result even after a
    // bad exit code, and blank events after a normal exit with code 0 are an empty result, not an
    // error.
    if (isBlank(events) && lilypondFailed && !errorText.trimmed().isEmpty()) return failed(errorText);
    return LilyPondResult::done(events.toStdString());
}

}  // namespace

LilyPondSearch LilyPondSearch::ofThisSystem() {
    LilyPondSearch search;
    if (qEnvironmentVariableIsSet("LILYPOND")) search.lilypondVariable = qEnvironmentVariable("LILYPOND").toStdString();
    if (qEnvironmentVariableIsSet("PATH")) search.pathVariable = qEnvironmentVariable("PATH").toStdString();
    search.folders = {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin",
                      "/Applications/LilyPond.app/Contents/Resources/bin"};
#ifdef Q_OS_WIN
    search.programFolders = {"C:\\Program Files", "C:\\Program Files (x86)"};
    search.executable = "lilypond.exe";
#else
    search.executable = "lilypond";
#endif
    return search;
}

// Collects the candidates in order of preference and only then tests them, so a LILYPOND variable
// that names no file simply falls through to PATH and the folders after it.
std::optional<std::string> findLilyPond(const LilyPondSearch& search) {
    QStringList candidates;
    if (search.lilypondVariable) candidates << fromStd(*search.lilypondVariable);
    QString exe = fromStd(search.executable);
    if (search.pathVariable)
        for (const QString& folder : fromStd(*search.pathVariable).split(QDir::listSeparator(), Qt::SkipEmptyParts))
            candidates << QDir(folder).filePath(exe);
    for (const std::string& folder : search.folders) candidates << QDir(fromStd(folder)).filePath(exe);
    for (const std::string& programs : search.programFolders) {
        QDir dir(fromStd(programs));
        for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            if (!entry.toLower().startsWith("lilypond")) continue;
            // For an entry "lilypond-x" in a program folder this tries lilypond-x/bin and then
            // lilypond-x/usr/bin.
            candidates << QDir(dir.filePath(entry)).filePath("bin/" + exe);
            candidates << QDir(dir.filePath(entry)).filePath("usr/bin/" + exe);
        }
    }
    for (const QString& candidate : candidates)
        if (isFile(candidate)) return QDir::toNativeSeparators(candidate).toStdString();
    return std::nullopt;
}

std::chrono::milliseconds lilypondTimeLimit() {
    QSettings settings(userSettings());
    bool ok = false;
    double seconds = settings.value(kTimeoutKey).toDouble(&ok);
    // Written as !(seconds > 0) so that NaN is refused along with zero and negative numbers. The
    // cap of one day also keeps the conversion to milliseconds in range; 2.5 becomes 2500.
    if (!ok || !(seconds > 0) || seconds > 24 * 3600) seconds = kDefaultLilyPondTimeoutSeconds;
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

std::string lilypondSettingsText() {
    QFile file(":/lilypond/accordion-export.ly");
    // An empty text stands for failure; runLilyPond refuses to run with it.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

LilyPondResult runLilyPond(const LilyPondRun& run) {
    std::optional<std::string> lilypond = findLilyPond(run.search);
    if (!lilypond) return LilyPondResult::notInstalled();
    if (run.cancel && run.cancel->load()) return LilyPondResult::cancelled();

    // A fresh folder of an unpredictable name that only this user may enter;
    // removed, with all LilyPond left in it, when the run returns.
    QTemporaryDir dir(QDir(QDir::tempPath()).filePath("plivora-ly-XXXXXX"));
    if (!dir.isValid()) return failed(dir.errorString());
    QString settingsPath = dir.filePath("accordion-export.ly");
    QString eventsPath = dir.filePath("events.tsv");
    {
        // The scope closes the file, which writes out its buffer, before LilyPond is started and
        // reads it.
        QFile settings(settingsPath);
        std::string text = lilypondSettingsText();
        if (text.empty()) return failed("the settings file is missing from the program");
        if (!settings.open(QIODevice::WriteOnly) ||
            settings.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
            return failed(settings.errorString());
    }

    // Absolute, so that a file name can never be read as an option.
    QFileInfo source(fromStd(run.path));
    // The temporary folder is the only place handed over as writable, so the events file and the
    // "out" files both lie in it.
    SandboxedCommand command = sandboxed(fromStd(*lilypond),
                                         {"-dinclude-settings=" + settingsPath, "-dno-print-pages", "--loglevel=ERROR",
                                          "-o", dir.filePath("out"), source.absoluteFilePath()},
                                         dir.path(), source.absolutePath());
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setWorkingDirectory(source.absolutePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kEventsVariable, eventsPath);
    process.setProcessEnvironment(environment);
    // Reading standard input meets its end at once instead of waiting, and standard output goes
    // nowhere, so only the error pipe has to be emptied.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed: no
    // allocation, no locks, no Qt. killRun relies on the group made here.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        // Its own group keeps LilyPond from the terminal's signals: should the
        // program be killed, LilyPond goes with it instead of running on.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
#endif
    process.start();
    if (!process.waitForStarted(-1)) return failed(process.errorString());

    QElapsedTimer clock;
    clock.start();
    QByteArray errors;
    // waitForFinished returns false both when the 50 ms pass and when the process has already
    // ended, so the state is checked too; otherwise an early end could keep the loop going.
    while (!process.waitForFinished(kPollMs) && process.state() != QProcess::NotRunning) {
        keepErrors(process, errors);
        if (run.cancel && run.cancel->load()) {
            killRun(process);
            return LilyPondResult::cancelled();
        }
        if (clock.elapsed() > run.timeLimit.count()) {
            killRun(process);
            return failed(QString("LilyPond did not finish within the time limit (%1 s)")
                              .arg(static_cast<double>(run.timeLimit.count()) / 1000.0));
        }
    }
    // Fetches what arrived after the last poll; for a short run that may be all of the error
    // output.
    keepErrors(process, errors);
    LilyPondResult result = readEvents(eventsPath, process, errors);
    // Set on failed results as well, so the caller learns of a run without the sandbox whatever
    // its outcome.
    result.unsandboxedReason = command.unsandboxedReason.toStdString();
    return result;
}

}  // namespace plivora::app
