// The examples of LilyPond's own manuals (Debian's lilypond-doc-html) go
// through `plivora convert` one by one: none may crash or hang the program.
// A sample is taken by default; PLIVORA_LY_CORPUS_LIMIT=0 runs every file.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>
#include <map>

namespace plivora {
namespace {

constexpr char kCorpus[] = "/usr/share/doc/lilypond/html/Documentation";
constexpr int kDefaultSample = 16;
constexpr int kParallel = 2;
// In milliseconds. The wait starts when a process reaches the front of the queue, so one started
// behind another may run longer than this in total.
constexpr int kHangMs = 180'000;

QStringList corpusFiles() {
    QStringList files;
    QDirIterator it(kCorpus, {"*.ly"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    // The iterator promises no order; sorting makes a sample pick the same files on each run.
    files.sort();
    return files;
}

QStringList sample(const QStringList& files) {
    bool ok = false;
    // ok is false for an unset variable and for text that is no number, so both get the default
    // sample, while an explicit 0 stays 0.
    int limit = qEnvironmentVariableIntValue("PLIVORA_LY_CORPUS_LIMIT", &ok);
    if (!ok) limit = kDefaultSample;
    if (limit <= 0 || limit >= files.size()) return files;
    QStringList picked;
    // Spreads the picks evenly over the sorted list: with 100 files and a limit of 16, i = 1 takes
    // index 6 and i = 15 takes index 93. The product is 64-bit so that it cannot overflow an int.
    for (int i = 0; i < limit; ++i)
        picked << files[static_cast<qsizetype>(static_cast<long long>(i) * files.size() / limit)];
    return picked;
}

// The outcome of one file: "imported", or the error code the command printed,
// or "crash" and "hang".
QString outcome(QProcess& process, bool finished) {
    // Tested first, because a process killed for its time would otherwise count as a crash.
    if (!finished) return "hang";
    if (process.exitStatus() != QProcess::NormalExit) return "crash";
    if (process.exitCode() == 0) return "imported";
    QString err = QString::fromUtf8(process.readAllStandardError());
    // Only exit code 1 with the program's own prefix is an orderly refusal.
    if (process.exitCode() != 1 || !err.startsWith("plivora: ")) return "crash";
    // The prefix is 9 characters long, so "plivora: failed: text" gives "failed".
    return err.mid(9).section(':', 0, 0);
}

TEST(LilyPondCorpus, ManualExamplesImportWithoutCrashOrHang) {
    QStringList files = corpusFiles();
    ASSERT_FALSE(files.isEmpty()) << "lilypond-doc-html is not installed (tools/install-deps.sh installs it)";
    QStringList picked = sample(files);
    QTemporaryDir out;

    std::map<QString, int> counts;
    std::map<QString, QStringList> examples;
    QElapsedTimer clock;
    clock.start();
    qsizetype next = 0;
    std::vector<std::pair<QProcess*, QString>> running;
    while (next < picked.size() || !running.empty()) {
        while (next < picked.size() && static_cast<int>(running.size()) < kParallel) {
            auto* process = new QProcess;
            QString file = picked[next];
            process->start(PLIVORA_BINARY, {"convert", file, out.filePath(QString("%1.accproj").arg(next))});
            running.emplace_back(process, file);
            ++next;
        }
        // Copies the pair, so the pointer and name outlive the erase; the process is deleted at
        // the end of this pass.
        auto [process, file] = running.front();
        running.erase(running.begin());
        bool finished = process->waitForFinished(kHangMs);
        if (!finished) process->kill(), process->waitForFinished();
        QString kind = outcome(*process, finished);
        ++counts[kind];
        if (examples[kind].size() < 3) examples[kind] << file;
        delete process;
    }

    std::cout << "LilyPond manual examples: " << picked.size() << " of " << files.size() << " files in "
              << clock.elapsed() / 1000 << " s\n";
    for (const auto& [kind, count] : counts) {
        std::cout << "  " << kind.toStdString() << ": " << count;
        if (kind != "imported") std::cout << " (e.g. " << examples[kind].join(", ").toStdString() << ")";
        std::cout << "\n";
    }
    // operator[] adds a zero for a kind that did not occur.
    EXPECT_EQ(counts["crash"], 0);
    EXPECT_EQ(counts["hang"], 0);
    EXPECT_GT(counts["imported"], 0);
}

}  // namespace
}  // namespace plivora
