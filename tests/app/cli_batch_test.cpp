// plivora convert IN... --to DIR --format F: many files at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/cli/cli.h"
#include "app/cli/convert_command.h"
#include "io/file_io.h"
#include "project/project_file.h"
#include "support/cli_fixture.h"
#include "support/midi_builder.h"

namespace plivora::cli {
namespace {

namespace fs = std::filesystem;
using plivora::testing::runCli;

// Gives the batch tests small inputs that can be told apart: a tune is known by its first pitch,
// which can be read back from the project written for it.
class Batch : public plivora::testing::CliTest {
protected:
    // A short tune starting on `pitch`.
    std::string tune(const std::string& name, int pitch) {
        plivora::testing::MidiTrackBuilder t;
        t.name("Tune");
        // Four quarter notes rising in whole tones: 60 gives 60, 62, 64 and 66.
        for (int k = 0; k < 4; ++k) t.noteOn(0, 0, pitch + 2 * k).noteOff(96, 0, pitch + 2 * k);
        t.endOfTrack();
        return write(name, plivora::testing::midiFile(0, 96, {t}));
    }
    // Counts the lines that begin with start. A match counts only at the very beginning of the
    // text or just after a line feed, so the same words inside a path or a message are passed
    // over. start must not be empty, since the search moves on by its length.
    static std::size_t lineCount(const std::string& text, const std::string& start) {
        std::size_t n = 0, at = 0;
        while ((at = text.find(start, at)) != std::string::npos) {
            if (at == 0 || text[at - 1] == '\n') ++n;
            at += start.size();
        }
        return n;
    }
};

TEST_F(Batch, EveryFileIsWrittenAndAFailureDoesNotStopTheOthers) {
    std::vector<std::string> args{"convert"};
    // Five inputs that work, starting on 60 to 64.
    for (int k = 0; k < 5; ++k) args.push_back(tune("tune" + std::to_string(k) + ".mid", 60 + k));
    args.push_back(path("missing.mid"));         // not there: fails alone
    const std::string out = path("out/scores");  // made when missing
    for (const char* a : {"--to", out.c_str(), "--format", "accproj", "--instrument", "piano-accordion"})
        args.push_back(a);
    auto r = runCli(args);
    // One failed input is enough for the failure exit code, although the other five files were
    // written.
    EXPECT_EQ(r.code, kExitFailure) << r.err;
    for (int k = 0; k < 5; ++k) {
        const std::string written = out + "/tune" + std::to_string(k) + ".accproj";
        ASSERT_TRUE(fs::exists(written)) << written;
        Project project = readProject(readWholeFile(written));
        EXPECT_EQ(project.instrument->id, "piano-accordion") << "the options apply to every file";
        // The first pitch shows that the output came from the input of the same name: tune3 must
        // start on 63.
        EXPECT_EQ(project.notes.front().pitch, 60 + k);
    }
    EXPECT_FALSE(fs::exists(out + "/missing.accproj"));
    EXPECT_EQ(lineCount(r.out, "ok      "), 5u) << r.out;
    EXPECT_EQ(lineCount(r.out, "failed  " + path("missing.mid") + ": "), 1u) << r.out;
    EXPECT_NE(r.out.find("converted 5 of 6 files; 1 failed\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << "no progress bar off a terminal";
}

TEST_F(Batch, ScoresAndSoundAreMadeSideBySide) {
    const std::string a = tune("a.mid", 60), b = tune("b.mid", 67);
    for (const char* format : {"pdf", "musicxml", "wav"}) {
        auto r = runCli({"convert", a, b, "--to", path("out"), "--format", format});
        ASSERT_EQ(r.code, kExitOk) << format << ": " << r.err;
        EXPECT_NE(r.out.find("converted 2 of 2 files\n"), std::string::npos) << r.out;
        for (const char* name : {"a", "b"}) {
            Bytes bytes = readWholeFile(path("out/") + name + "." + format);
            // The first four bytes tell the kind of file, so the content, and not just the
            // extension, must follow --format.
            const std::string start(bytes.begin(), bytes.begin() + 4);
            EXPECT_EQ(start, std::string(format) == "pdf"   ? "%PDF"
                             : std::string(format) == "wav" ? "RIFF"
                                                            : "<?xm")
                << name << "." << format;
        }
    }
}

TEST_F(Batch, TwoInputsOfOneNameDoNotOverwriteEachOther) {
    fs::create_directories(path("x"));
    fs::create_directories(path("y"));
    // Both inputs lead to out/song.accproj. The earlier argument keeps it (first pitch 60), and
    // the later one is reported as failed instead of replacing it with 72.
    const std::string first = tune("x/song.mid", 60), second = tune("y/song.mid", 72);
    auto r = runCli({"convert", first, second, "--to", path("out"), "--format", "accproj"});
    EXPECT_EQ(r.code, kExitFailure);
    EXPECT_EQ(readProject(readWholeFile(path("out/song.accproj"))).notes.front().pitch, 60);
    EXPECT_NE(r.out.find("failed  " + second + ": same-output: "), std::string::npos) << r.out;
}

TEST_F(Batch, UsageProblemsAreTold) {
    const std::string a = tune("a.mid", 60);
    // In turn: no format, no folder, no input, and a format that is not offered. All of them end
    // with the usage exit code.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"convert", a, "--to", path("out")}, "both --to DIR and --format FORMAT"},
        {{"convert", a, "--format", "pdf"}, "both --to DIR and --format FORMAT"},
        {{"convert", "--to", path("out"), "--format", "pdf"}, "one or more input files"},
        {{"convert", a, "--to", path("out"), "--format", "png"}, "--format takes pdf, musicxml"},
    };
    for (const auto& [args, message] : cases) {
        auto r = runCli(args);
        EXPECT_EQ(r.code, kExitUsage);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    // The arguments are well formed here, but a plain file stands where the output folder should
    // be, so this counts as a failure and not as a usage error.
    write("file", toBytes("not a folder"));
    auto r = runCli({"convert", a, "--to", path("file"), "--format", "pdf"});
    EXPECT_EQ(r.code, kExitFailure);
    EXPECT_NE(r.err.find("plivora: bad-folder: "), std::string::npos) << r.err;
}

// The arguments are the number done, the total and the width in characters. The share is scaled to
// the width: 1 of 4 on 8 characters fills 1 * 8 / 4 = 2.
TEST(ProgressBar, FillsByTheShareDone) {
    EXPECT_EQ(progressBar(0, 4, 8), "[........] 0/4");
    EXPECT_EQ(progressBar(1, 4, 8), "[##......] 1/4");
    EXPECT_EQ(progressBar(3, 7, 7), "[###....] 3/7");
    EXPECT_EQ(progressBar(7, 7, 7), "[#######] 7/7");
}

}  // namespace
}  // namespace plivora::cli
