/*
 * Checks the command line's answers, exit codes and choice between commands and files. Most tests
 * call run inside the test process with string streams in place of the real output. The last one
 * starts the built program instead, because what it checks depends on the environment a process
 * starts with.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <sstream>

#include "app/cli/cli.h"
#include "instrument/instrument.h"
#include "instrument/instrument_file.h"
#include "support/json_tree.h"

namespace plivora::cli {
namespace {

using plivora::testing::JsonTree;

struct Result {
    int code;
    std::string out;
    std::string err;
};

Result runCli(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = run(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(Cli, VersionAndInstruments) {
    Result version = runCli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "plivora 0.2.0\n");

    for (const char* id : {"button-accordion-b", "button-accordion-c", "piano-accordion"}) {
        Result r = runCli({"instrument", id});
        EXPECT_EQ(r.code, 0);
        // The output must be exactly what the instrument writer produces, plus one line break.
        EXPECT_EQ(r.out, writeInstrument(*builtInInstrument(id)) + "\n");
        JsonTree j = JsonTree::parse(r.out);
        EXPECT_EQ(j["id"], id);
        EXPECT_EQ(j["leftHand"]["buttons"].size(), 120u);
    }
}

TEST(Cli, ErrorsAndUsage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string errStart;
    };
    // An unknown instrument is a failure of the command (1); a malformed command line is a usage
    // error (2), and only that one must also print the usage text.
    const Case cases[] = {
        {{"instrument", "harmonica"}, 1, "plivora: unknown-instrument: "},
        {{"instrument"}, 2, "plivora: "},
        {{"frobnicate"}, 2, "plivora: unknown command frobnicate"},
        {{"--nope"}, 2, "plivora: unknown option --nope"},
        {{"--version", "extra"}, 2, "plivora: "},
    };
    for (const Case& c : cases) {
        Result r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0];
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty());
        if (c.code == 2) {
            EXPECT_NE(r.err.find("usage: plivora"), std::string::npos);
        }
    }
}

TEST(Cli, TellsCommandsFromFiles) {
    EXPECT_FALSE(isCommand({}));
    EXPECT_FALSE(isCommand({"song.mid"}));
    EXPECT_TRUE(isCommand({"instrument", "x"}));
    EXPECT_TRUE(isCommand({"--version"}));
    // An unknown word still counts as a command, so a mistyped one is reported as such and not
    // opened as a file.
    EXPECT_TRUE(isCommand({"frobnicate"}));
}

TEST(Cli, RunsWithoutADisplay) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // This variable could select a Qt platform that needs no display, which would defeat the test.
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(PLIVORA_BINARY, {"instrument", "piano-accordion"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("{\"id\":\"piano-accordion\""));

    // The editor itself needs a display: without one it says so and fails
    // cleanly instead of aborting inside the window system.
    for (const char* display : {"", ":97"}) {
        // A fresh copy for each round, with DISPLAY unset in the first and naming display :97 in
        // the second.
        QProcessEnvironment editorEnv = env;
        if (*display) editorEnv.insert("DISPLAY", display);
        process.setProcessEnvironment(editorEnv);
        process.start(PLIVORA_BINARY, {});
        ASSERT_TRUE(process.waitForFinished(30000));
        // An abort would show as a crash here; the exit code below means something only after a
        // normal exit.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << display;
        EXPECT_EQ(process.exitCode(), 1) << display;
        EXPECT_TRUE(process.readAllStandardError().startsWith("error while running plivora")) << display;
    }
}

}  // namespace
}  // namespace plivora::cli
