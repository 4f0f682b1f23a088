// These tests run the real LilyPond (tools/install-deps.sh installs it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>

#include "app/i18n/translations.h"
#include "app/platform/lilypond_runner.h"
#include "app/platform/lilypond_sandbox.h"
#include "app/platform/qt_platform.h"
#include "app/platform/settings.h"
#include "app/shell/main_window.h"
#include "editor/workflows/lilypond_route.h"
#include "editor/workflows/open_workflow.h"
#include "import/import_error.h"
#include "import/lilypond/lilypond_events.h"
#include "io/file_io.h"
#include "project/project_file.h"

namespace plivora::app {
namespace {

std::string fixture(const std::string& name) { return std::string(PLIVORA_TEST_DATA) + "/lilypond/" + name; }

// Every run of a test works in a temporary folder of its own, so that the
// runner's private folders can be counted.
class LilyPondRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(findLilyPond(LilyPondSearch::ofThisSystem()))
            << "LilyPond is not installed (tools/install-deps.sh installs it)";
        ASSERT_TRUE(tmp_.isValid());
        // Kept apart from the value because qgetenv gives an empty array both for an unset and for
        // an empty variable, and TearDown must restore the right one of the two.
        hadTmp_ = qEnvironmentVariableIsSet("TMPDIR");
        oldTmp_ = qgetenv("TMPDIR");
        // From here on, a QTemporaryDir made without a path also lands inside tmp_ and shows up in
        // leftovers(). Tests that need a folder outside it build its path from oldTmp_. Child
        // processes inherit the variable too.
        qputenv("TMPDIR", tmp_.path().toUtf8());
    }
    void TearDown() override {
        if (hadTmp_)
            qputenv("TMPDIR", oldTmp_);
        else
            qunsetenv("TMPDIR");
    }

    QStringList leftovers() const { return QDir(tmp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // Goes through the runner as the application would, then checks that nothing stays behind. The
    // check holds for failed and stopped runs as well, since it does not look at the status.
    LilyPondResult run(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(120)) {
        LilyPondRun r;
        r.path = fixture(name);
        r.timeLimit = limit;
        LilyPondResult result = runLilyPond(r);
        EXPECT_TRUE(leftovers().isEmpty()) << "the private folder is removed: " << leftovers().join(", ").toStdString();
        return result;
    }

    // Runs the fixture and parses its events. The status check does not end the test, so after a
    // failed run the reader still gets whatever events there are and may throw on top.
    ImportedScore import(const std::string& name) {
        LilyPondResult result = run(name);
        EXPECT_EQ(result.status, LilyPondResult::Status::Done) << result.detail;
        return readLilyPondEvents(result.events);
    }

    // Created before SetUp changes TMPDIR, so it lies in the usual temporary place, and removed
    // only after TearDown has put the variable back.
    QTemporaryDir tmp_;
    QByteArray oldTmp_;
    bool hadTmp_ = false;
};

// Keeps the order of s.notes, so comparing the result with a list checks the order of the notes as
// well as their pitches.
std::vector<int> pitches(const ImportedScore& s) {
    std::vector<int> out;
    for (const ImportedNote& n : s.notes) out.push_back(n.pitch);
    return out;
}

std::vector<double> ticks(const ImportedScore& s) {
    std::vector<double> out;
    for (const ImportedNote& n : s.notes) out.push_back(n.tick);
    return out;
}

// Compares ticks exactly, so the expected tick must be the precise value. A missing note throws,
// which fails the test at once instead of handing out an invalid reference. The result points into
// s, which must outlive it.
const ImportedNote& noteAt(const ImportedScore& s, double tick, int pitch) {
    auto it = std::find_if(s.notes.begin(), s.notes.end(),
                           [&](const ImportedNote& n) { return n.tick == tick && n.pitch == pitch; });
    if (it == s.notes.end())
        throw std::runtime_error("no note " + std::to_string(pitch) + " at " + std::to_string(tick));
    return *it;
}

TEST_F(LilyPondRunnerTest, RepeatsWithVoltasArePlayedOut) {
    ImportedScore s = import("repeat_volta.ly");
    EXPECT_EQ(pitches(s), (std::vector<int>{67, 69, 71, 72, 67, 69, 71, 74, 76}));
    // A quarter is 960 ticks, so a 3/4 bar is 2880. The repeated bar and its first ending take
    // 5760; the bar then starts again at 5760, and the second ending follows at 8640 with 74 in
    // place of 72.
    EXPECT_EQ(ticks(s), (std::vector<double>{0, 960, 1920, 2880, 5760, 6720, 7680, 8640, 11520}));
    EXPECT_EQ(s.title, "Volta tune");
    EXPECT_EQ(s.composer, "Trad.");
    EXPECT_EQ(s.tempoText, "Moderato 96");
    EXPECT_EQ(s.tempo, (std::vector<TempoPoint>{{0, 96}}));
    EXPECT_EQ(s.timeSignatures, (std::vector<TimeSignature>{{0, 3, 4}}));
    EXPECT_EQ(s.keySignatures, (std::vector<KeySignature>{{0, 1}}));
}

TEST_F(LilyPondRunnerTest, PianoStaffGivesTwoSourcesOfOnePart) {
    // The file asks for printed and MIDI output: the first interpretation counts.
    ImportedScore s = import("piano_staff.ly");
    // Stops the test here if the count is wrong, since the next lines index the list.
    ASSERT_EQ(s.sources.size(), 2u);
    EXPECT_EQ(s.sources[0], (Source{"part:1|staff:1", "Piano", std::nullopt, "1", 1}));
    EXPECT_EQ(s.sources[1], (Source{"part:1|staff:2", "Piano", std::nullopt, "1", 2}));
    EXPECT_EQ(s.notes.size(), 9u);
    for (int pitch : {48, 52, 55}) EXPECT_EQ(noteAt(s, 0, pitch).source.staff, 2);
    EXPECT_EQ(noteAt(s, 0, 72).source.staff, 1);
    EXPECT_EQ(noteAt(s, 3840, 60).source.staff, 2);
    ASSERT_TRUE(s.labels);
    EXPECT_EQ(*s.labels, (std::vector<Label>{{3840, Hand::L, "Am"}}));
}

TEST_F(LilyPondRunnerTest, TiesGracesAndAPickUpBar) {
    ImportedScore s = import("ties_graces_pickup.ly");
    // The pick-up counts as a bar of its own: one quarter in 1/4 from tick 0, then 4/4 from 960.
    EXPECT_EQ(s.timeSignatures, (std::vector<TimeSignature>{{0, 1, 4}, {960, 4, 4}}));
    EXPECT_EQ(noteAt(s, 0, 67).dur, 960);
    EXPECT_EQ(noteAt(s, 960, 72).dur, 2880);
    // The 4/4 bar that begins at 960 ends at 4800. The note starts at 3840, fills the last quarter
    // up to the bar line and carries on for an eighth, to 5280.
    EXPECT_EQ(noteAt(s, 3840, 72).dur, 960 + 480) << "c4~ c8 across the bar line is one note";
    // d16 e16 before d8, played on its beat; the acciaccatura f8 before e4.
    auto mainOf = [&](double written) -> const ImportedNote& {
        // Finds the main note by its written place, since the graces take the start of its time
        // and it sounds later. Graces share the main note's origin: for the d written at 5280, the
        // first grace has the same pitch 74 but starts at 5280 itself, so the test for a later
        // tick leaves it out, and the second has pitch 76.
        for (const ImportedNote& n : s.notes)
            if (n.origin && n.origin->graces && n.origin->written.tick == written && n.tick > written &&
                n.pitch == n.origin->written.pitch)
                return n;
        throw std::runtime_error("no main note at " + std::to_string(written));
    };
    const ImportedNote& d = mainOf(5280);
    EXPECT_EQ(d.origin->graces->pitches, (std::vector<int>{74, 76}));
    EXPECT_TRUE(d.origin->graces->slash);
    // The written note keeps its notated beat and full eighth (480 ticks), although the played one
    // starts later.
    EXPECT_EQ(d.origin->written, (WrittenNote{5280, 480, 74}));
    EXPECT_EQ(noteAt(s, 5280, 74).origin, d.origin) << "the first grace starts on the beat";
    const ImportedNote& e = mainOf(5760);
    EXPECT_EQ(e.origin->graces->pitches, std::vector<int>{77});
    EXPECT_TRUE(e.slurEnd);
    EXPECT_EQ(noteAt(s, 6720, 72).dur, 1920);
    // The tied pair counts once and each grace counts as a note: 67, 72 and the tied 72, three
    // notes for the d with its two graces, two for the e with its one, and the last 72.
    EXPECT_EQ(s.notes.size(), 9u);
}

TEST_F(LilyPondRunnerTest, GracesAfterTheLastNoteAreKept) {
    ImportedScore s = import("after_grace_at_end.ly");
    EXPECT_EQ(pitches(s), (std::vector<int>{72, 76, 77, 79}));
    ASSERT_EQ(s.notes.size(), 4u);
    EXPECT_EQ(s.notes[1].tick, 1920);
    EXPECT_LT(s.notes[1].dur, 1920) << "the note makes room for its graces";
    // The graces take their time from the end of the note before them: the first starts exactly
    // where the shortened note stops, and the second follows it.
    EXPECT_EQ(s.notes[2].tick, s.notes[1].tick + s.notes[1].dur);
    EXPECT_GT(s.notes[3].tick, s.notes[2].tick);
}

// A downloaded score is a program. Its Scheme code tries to write beside the
// score and to reach a server on this machine; in the sandbox neither works,
// while the score itself is still read.
TEST_F(LilyPondRunnerTest, ScoresRunInASandbox) {
    // Checked first, because the rest of the test means nothing on a machine where the sandbox
    // cannot start; an empty text stands for no problem.
    ASSERT_EQ(sandboxProblem(), "") << "bubblewrap cannot run here (tools/install-deps.sh installs it)";
    // Made after SetUp, so it lies inside tmp_ and is the one entry that leftovers() may still
    // list at the end.
    QTemporaryDir scoreFolder;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QString written = scoreFolder.filePath("written-by-the-score.txt");
    QString score = scoreFolder.filePath("hostile.ly");
    QFile file(score);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each Scheme attempt sits in a catch for all errors, so a refused write or connection does
    // not end the run and the notes after it are still read. %1 is the path to write and %2 the
    // port of the server above.
    file.write(QString("\\version \"2.24.0\"\n"
                       "#(catch #t (lambda () (with-output-to-file \"%1\" (lambda () (display \"x\")))) "
                       "(lambda args #f))\n"
                       "#(catch #t (lambda () (let ((s (socket PF_INET SOCK_STREAM 0))) "
                       "(connect s AF_INET (inet-pton AF_INET \"127.0.0.1\") %2))) (lambda args #f))\n"
                       "\\relative c'' { c4 d }\n")
                   .arg(written)
                   .arg(server.serverPort())
                   .toUtf8());
    file.close();

    // The same score outside the sandbox does both: the test would see it.
    QProcess plain;
    plain.setWorkingDirectory(scoreFolder.path());
    // The control run. If the file or the connection failed to appear here, their absence later
    // would prove nothing about the sandbox.
    plain.start(QString::fromStdString(*findLilyPond(LilyPondSearch::ofThisSystem())),
                {"-dno-print-pages", "--loglevel=ERROR", "-o", scoreFolder.filePath("out"), score});
    ASSERT_TRUE(plain.waitForFinished(120000));
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_TRUE(server.waitForNewConnection(2000));
    // Clears the traces of the control run, both the file and the queued connection, so that the
    // checks below see the sandboxed run alone.
    QFile::remove(written);
    if (QTcpSocket* first = server.nextPendingConnection()) first->abort();

    LilyPondRun r;
    r.path = score.toStdString();
    LilyPondResult result = runLilyPond(r);
    ASSERT_EQ(result.status, LilyPondResult::Status::Done) << result.detail;
    // An empty reason confirms that the run did go through the sandbox, so the checks below do
    // test it.
    EXPECT_EQ(result.unsandboxedReason, "");
    EXPECT_EQ(pitches(readLilyPondEvents(result.events)), (std::vector<int>{72, 74}));
    EXPECT_FALSE(QFile::exists(written)) << "wrote outside its private folder";
    // The run is already over, so a connection it had made would be waiting by now; half a second
    // is enough.
    EXPECT_FALSE(server.waitForNewConnection(500)) << "reached the network";
    EXPECT_EQ(leftovers(), QStringList{QFileInfo(scoreFolder.path()).fileName()}) << "only the score's own folder";
}

TEST_F(LilyPondRunnerTest, TransposingInstrumentSounds) {
    ImportedScore s = import("transposing.ly");
    // A B-flat clarinet sounds two semitones below what is written: 74, 76 and 78 become 72, 74
    // and 76. The key moves along, from two sharps to none.
    EXPECT_EQ(pitches(s), (std::vector<int>{72, 74, 76})) << "written d'' e'' fis'' for a B-flat clarinet";
    EXPECT_EQ(s.keySignatures, (std::vector<KeySignature>{{0, 0}})) << "written D major sounds C major";
    ASSERT_EQ(s.sources.size(), 1u);
    EXPECT_EQ(s.sources[0].name, "Clarinet in B♭");
}

TEST_F(LilyPondRunnerTest, DynamicsFingersAndArticulations) {
    ImportedScore s = import("dynamics_fingers.ly");
    EXPECT_EQ(noteAt(s, 0, 60).fingering, 1);
    EXPECT_EQ(noteAt(s, 960, 62).fingering, 2);
    EXPECT_EQ(noteAt(s, 1920, 64).fingering, 3);
    EXPECT_EQ(noteAt(s, 1920, 64).articulations, std::vector<Articulation>{Articulation::Staccato});
    EXPECT_EQ(noteAt(s, 2880, 65).articulations, std::vector<Articulation>{Articulation::Accent});
    EXPECT_EQ(noteAt(s, 7680, 60).fingering, 1) << "fingers inside a chord";
    EXPECT_EQ(noteAt(s, 7680, 64).fingering, 3);
    EXPECT_EQ(noteAt(s, 7680, 67).fingering, 5);
    EXPECT_TRUE(noteAt(s, 9600, 72).slurStart);
    EXPECT_TRUE(noteAt(s, 11520, 74).slurEnd);
    ASSERT_TRUE(s.dynamics);
    // A hairpin carries the tick where it ends, and here that is where the next level stands:
    // cresc runs from 0 to 3840, where f begins. Plain levels have no end.
    EXPECT_EQ(*s.dynamics, (std::vector<DynamicMark>{{0, "p", std::nullopt},
                                                     {0, "cresc", 3840},
                                                     {3840, "f", std::nullopt},
                                                     {9600, "dim", 11520},
                                                     {11520, "pp", std::nullopt}}));
    EXPECT_FALSE(s.expression.empty());
}

TEST_F(LilyPondRunnerTest, TrillsAndTremolos) {
    ImportedScore s = import("trill_tremolo.ly");
    // Searches by the tick where the note is written, not where a played note starts. The result
    // is empty when no note has an origin there, so the tests assert it before they look inside.
    auto ornamentAt = [&](double tick) -> std::optional<Ornament> {
        for (const ImportedNote& n : s.notes)
            if (n.origin && n.origin->written.tick == tick) return n.origin->ornament;
        return std::nullopt;
    };
    ASSERT_TRUE(ornamentAt(0));
    EXPECT_EQ(ornamentAt(0)->kind, OrnamentKind::Trill);
    ASSERT_TRUE(ornamentAt(1920));
    EXPECT_EQ(ornamentAt(1920)->kind, OrnamentKind::Tremolo);
    EXPECT_EQ(ornamentAt(1920)->strokes, 3);
    ASSERT_TRUE(ornamentAt(3840)) << "a trill span";
    EXPECT_EQ(ornamentAt(3840)->kind, OrnamentKind::Trill);
    // A note without ornament or graces carries no origin.
    EXPECT_FALSE(noteAt(s, 7680, 77).origin);
}

TEST_F(LilyPondRunnerTest, BellowsGlyphsAsMarksAndTexts) {
    ImportedScore s = import("bellows.ly");
    ASSERT_TRUE(s.bellows);
    EXPECT_EQ(*s.bellows,
              (std::vector<BellowsMark>{
                  {0, BellowsDirection::Push}, {3840, BellowsDirection::Pull}, {7680, BellowsDirection::Push}}));
    // The glyphs are read as bellows marks and must not turn up a second time as text labels.
    EXPECT_FALSE(s.labels);
}

TEST_F(LilyPondRunnerTest, IncludesResolveFromTheFilesFolder) {
    ImportedScore s = import("include/main.ly");
    EXPECT_EQ(pitches(s), (std::vector<int>{60, 64, 67, 72}));
}

TEST_F(LilyPondRunnerTest, FailuresSayWhy) {
    LilyPondResult syntax = run("syntax_error.ly");
    EXPECT_EQ(syntax.status, LilyPondResult::Status::Failed);
    EXPECT_NE(syntax.detail.find("syntax error"), std::string::npos) << "LilyPond's own words: " << syntax.detail;

    // A score without notes is a success for LilyPond, so the run ends as Done; it is the reader
    // that refuses the events, by throwing.
    LilyPondResult words = run("no_notes.ly");
    ASSERT_EQ(words.status, LilyPondResult::Status::Done) << words.detail;
    try {
        readLilyPondEvents(words.events);
        // Reached only if the reader did not throw, which is the failure here.
        ADD_FAILURE();
    } catch (const ImportError& e) {
        EXPECT_EQ(e.code(), "no-notes");
    }

    LilyPondResult missing = run("no_such_file.ly");
    EXPECT_EQ(missing.status, LilyPondResult::Status::Failed);
    EXPECT_FALSE(missing.detail.empty());
}

// Events that are not UTF-8 to the last byte fail with LilyPond's words, as
// when there are none; a stand-in for LilyPond writes them.
TEST_F(LilyPondRunnerTest, EventsThatAreNotUtf8Fail) {
    QString script = tmp_.filePath("fake-lilypond");
    // The first text ends after two bytes of a three-byte UTF-8 character; the second holds the
    // byte 0xFF, which UTF-8 does not use at all. The doubled backslashes leave the octal escapes
    // for the shell's printf to turn into bytes.
    for (const char* events : {"0/1 0/1\\tscore\\t1\\n\\342\\202", "0/1 0/1\\ttitle\\t\\377\\n"}) {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes the events to the file named in ACCORDION_EVENTS and its words to
        // standard error. It exits with 0, so the failure must come from the bytes and not from
        // the exit code.
        file.write(QByteArray("#!/bin/sh\nprintf '") + events + "' > \"$ACCORDION_EVENTS\"\necho 'bad bytes' >&2\n");
        file.close();
        // A newly written file is not executable, and the runner has to start this one.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        LilyPondRun r;
        r.path = fixture("repeat_volta.ly");
        // An empty search with only this variable set leads to the script, whatever LilyPond the
        // machine has.
        r.search = LilyPondSearch{};
        r.search.lilypondVariable = script.toStdString();
        LilyPondResult result = runLilyPond(r);
        EXPECT_EQ(result.status, LilyPondResult::Status::Failed) << events;
        EXPECT_EQ(result.detail, "bad bytes") << events;
        // The script itself lies in tmp_, so it must go before the leftovers are counted.
        file.remove();
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(LilyPondRunnerTest, ARunPastItsTimeLimitIsStopped) {
    QElapsedTimer clock;
    clock.start();
    LilyPondResult result = run("endless.ly", std::chrono::milliseconds(1500));
    EXPECT_EQ(result.status, LilyPondResult::Status::Failed);
    EXPECT_EQ(result.detail, "LilyPond did not finish within the time limit (1.5 s)");
    // Ten times the limit, so a slow machine has time to stop the run while a hang is still
    // noticed.
    EXPECT_LT(clock.elapsed(), 15000);
    // Nothing of the run is left running: no process names this test's folder.
    QProcess pgrep;
    // With -f pgrep matches whole command lines, and the runner's private folders lie under this
    // path. pgrep does not list itself.
    pgrep.start("pgrep", {"-f", tmp_.path()});
    pgrep.waitForFinished();
    EXPECT_TRUE(pgrep.readAllStandardOutput().trimmed().isEmpty());
}

TEST_F(LilyPondRunnerTest, TheTimeLimitIsASetting) {
    // The preferences of this test only: its own configuration folder.
    QTemporaryDir config(QString::fromLocal8Bit(oldTmp_.isEmpty() ? QByteArray("/tmp") : oldTmp_) +
                         "/plivora-config-XXXXXX");
    // Applies only to QSettings objects made afterwards, so it has to come before the next line.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QSettings settings(userSettings());
    // Guards the user's real preferences: if the redirection did not work, the test stops before
    // it writes anything.
    ASSERT_TRUE(settings.fileName().startsWith(config.path())) << settings.fileName().toStdString();
    EXPECT_EQ(lilypondTimeLimit(), std::chrono::seconds(300)) << "five minutes unless set";
    // Zero, a negative number, a word and a number far too large are each ignored in favour of the
    // default, not clamped.
    for (const char* bad : {"0", "-5", "soon", "1e12"}) {
        settings.setValue("plivora.lilypondTimeoutSeconds", bad);
        settings.sync();
        EXPECT_EQ(lilypondTimeLimit(), std::chrono::seconds(300)) << bad;
    }
    settings.setValue("plivora.lilypondTimeoutSeconds", 1);
    settings.sync();
    EXPECT_EQ(lilypondTimeLimit(), std::chrono::seconds(1));

    // The editor's runs read it when they start.
    QWidget window;
    QtPlatform platform(&window);
    std::optional<LilyPondResult> answer;
    // The answer arrives while events are processed, so the loop below has to keep the event loop
    // going; it gives up after 30 seconds.
    platform.lilypondEvents(fixture("endless.ly"), [&](LilyPondResult r) { answer = std::move(r); });
    QElapsedTimer clock;
    clock.start();
    while (!answer && clock.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->detail, "LilyPond did not finish within the time limit (1 s)");
    EXPECT_TRUE(leftovers().isEmpty());
    // The path is shared by the whole process, so later tests would otherwise read their settings
    // from a folder that is gone.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

TEST(LilyPondSearch, FindsTheExecutableInOrder) {
    QTemporaryDir dir;
    // Creates an empty file along with its parent folders and returns the full path, the form in
    // which findLilyPond is expected to answer.
    auto make = [&](const QString& relative) {
        QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path.toStdString();
    };
    std::string explicitOne = make("chosen/lilypond-custom");
    std::string onPath = make("path2/lilypond");
    QDir().mkpath(dir.filePath("path1/lilypond"));  // a folder of that name does not count
    std::string installed = make("usr/bin/lilypond");
    std::string scanned = make("Program Files/LilyPond-2.24.4/bin/lilypond");

    // Every place to search lies under dir, so a LilyPond installed on the machine cannot change
    // the result. Each step below takes away the winner of the step before, which brings out the
    // next place in the order.
    LilyPondSearch search;
    search.executable = "lilypond";
    search.lilypondVariable = explicitOne;
    // path1 comes first but holds only a folder named lilypond, so the search must pass over it
    // and go on to path2.
    search.pathVariable = (dir.filePath("path1") + QDir::listSeparator() + dir.filePath("path2")).toStdString();
    search.folders = {dir.filePath("usr/bin").toStdString()};
    search.programFolders = {dir.filePath("Program Files").toStdString()};
    EXPECT_EQ(findLilyPond(search), explicitOne) << "LILYPOND wins over everything else";
    search.lilypondVariable = dir.filePath("chosen").toStdString();
    EXPECT_EQ(findLilyPond(search), onPath) << "a folder named by LILYPOND is no executable";
    search.pathVariable.reset();
    EXPECT_EQ(findLilyPond(search), installed);
    search.folders.clear();
    EXPECT_EQ(findLilyPond(search), scanned) << "the program folders are scanned, any letter case";
    search.programFolders = {dir.filePath("nowhere").toStdString()};
    EXPECT_EQ(findLilyPond(search), std::nullopt);

    LilyPondRun run;
    run.path = fixture("repeat_volta.ly");
    // This search has just found nothing, so the run must report NotInstalled, a status apart from
    // Failed.
    run.search = search;
    LilyPondResult result = runLilyPond(run);
    EXPECT_EQ(result.status, LilyPondResult::Status::NotInstalled);
}

TEST_F(LilyPondRunnerTest, TheWindowShowsTheRunAndCanStopIt) {
    EditorController editor(loadTranslations());
    const EditorState& state = editor.state();
    MainWindow window(editor);
    QtPlatform platform(&window);
    // The Cancel button reaches the runner only through this connection; the window itself does
    // not know the platform.
    QObject::connect(&window, &MainWindow::cancelImportRequested, &platform, &QtPlatform::cancelLilyPond);
    window.show();
    int answers = 0;
    editor.update([&](EditorState& s) {
        // The callback is called twice for each import, once when the run has started and once
        // when it has ended, so answers tells how far things are. It also calls changed(), so that
        // the window follows the state.
        openLilyPondInEditor(s, platform, fixture("endless.ly"), [&] {
            editor.changed();
            ++answers;
        });
    });
    auto* bar = window.findChild<QFrame*>("importBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(window.findChild<QLabel*>("importText")->text(), "Importing endless.ly with LilyPond…");

    // The interface thread keeps working while LilyPond runs.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Only the call for the start has come after a second of events, so the click below meets a
    // run that is still going.
    EXPECT_EQ(answers, 1) << "still running";
    window.findChild<QPushButton*>("cancelImport")->click();
    while (answers < 2 && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(bar->isVisible());
    // Cancelling leaves the editor as it was, with neither a message nor a project, unlike a run
    // that fails.
    EXPECT_FALSE(state.message()) << "a stopped run is no failure";
    EXPECT_FALSE(state.project());
    platform.waitForFiles();
    EXPECT_TRUE(leftovers().isEmpty());

    // A real import through the same window.
    editor.update([&](EditorState& s) {
        // Brings two more calls, so answers ends at 4. The clock is not restarted: the 60 seconds
        // of the loop below count from the start of the first wait.
        openLilyPondInEditor(s, platform, fixture("bellows.ly"), [&] {
            editor.changed();
            ++answers;
        });
    });
    while (answers < 4 && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asserted before the lines below look into the project.
    ASSERT_TRUE(state.project());
    EXPECT_EQ(state.fileName(), "bellows");
    EXPECT_EQ(state.project()->notes.size(), 8u);
    EXPECT_EQ(state.message()->text, "Opened: 8 notes");
}

TEST_F(LilyPondRunnerTest, CommandLineConvertsALilyPondFile) {
    // Placed outside tmp_, so the count at the end shows only what the command left behind; it
    // inherits TMPDIR and works in there.
    QTemporaryDir out(QString::fromLocal8Bit(oldTmp_.isEmpty() ? QByteArray("/tmp") : oldTmp_) + "/plivora-cli-XXXXXX");
    QString output = out.filePath("tune.accproj");
    QProcess plivora;
    plivora.start(PLIVORA_BINARY, {"convert", QString::fromStdString(fixture("ties_graces_pickup.ly")), output});
    ASSERT_TRUE(plivora.waitForFinished(120000));
    EXPECT_EQ(plivora.exitCode(), 0) << plivora.readAllStandardError().toStdString();
    Project project = readProject(readWholeFile(output.toStdString()));
    // The project takes its title from the file name without the extension, the same in both
    // languages.
    EXPECT_EQ(project.meta.title, LocalizedName::both("ties_graces_pickup"));
    EXPECT_EQ(project.notes.size(), 9u);

    QString failed = out.filePath("bad.accproj");
    // The same QProcess may be started again because the first run has ended.
    plivora.start(PLIVORA_BINARY, {"convert", QString::fromStdString(fixture("syntax_error.ly")), failed});
    ASSERT_TRUE(plivora.waitForFinished(120000));
    EXPECT_EQ(plivora.exitCode(), 1);
    QString err = plivora.readAllStandardError();
    // After the program's prefix comes the error code, here "failed", and then LilyPond's own
    // words. The corpus test sorts its files by that code, so the form of this line matters there
    // too.
    EXPECT_TRUE(err.startsWith("plivora: failed: ")) << err.toStdString();
    EXPECT_TRUE(err.contains("syntax error")) << err.toStdString();
    // A failed conversion must not leave an output file that could pass for a result.
    EXPECT_FALSE(QFile::exists(failed));
    EXPECT_TRUE(leftovers().isEmpty());
}

}  // namespace
}  // namespace plivora::app
