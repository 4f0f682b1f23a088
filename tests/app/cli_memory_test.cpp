#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "app/cli/check_command.h"
#include "arrange/arranger.h"
#include "io/zip_archive.h"
#include "project/project_file.h"
#include "support/cli_fixture.h"

namespace plivora::cli {
namespace {

class CliMemory : public plivora::testing::CliTest {};

// An arranged piece grown to `count` notes by repeating its bars, as long
// editing can grow a project past what one import brings in. Every note has
// its hand, button, finger and fingering; one in four articulations and an
// accidental; three in four an ornament's origin (tools/large_project.py
// writes the same kind of file for measuring by hand).
Project grownProject(std::size_t count) {
    Project seed;
    seed.meta.title = LocalizedName::both("Grown");
    seed.instrument = builtInInstrument(kButtonAccordionB);
    seed.sources = std::vector<Source>{{"track:1", "Melody", 1, {}, {}}, {"track:2", "Bass", 2, {}, {}}};
    std::vector<Note> notes;
    const int roots[] = {48, 53, 55, 50, 57, 52};
    auto add = [&](Tick tick, Tick dur, int pitch, int track) {
        Note n;
        n.id = static_cast<int>(notes.size()) + 1;
        n.tick = tick;
        n.dur = dur;
        n.pitch = pitch;
        n.source.track = track;
        n.source.channel = track - 1;
        notes.push_back(n);
    };
    constexpr Tick kBar = 4 * kPpq;
    for (int bar = 0; bar < 64; ++bar) {
        Tick start = bar * kBar;
        for (int k = 0; k < 8; ++k) add(start + k * kPpq / 2, kPpq / 2, 67 + (bar * 5 + k * 3) % 14, 1);
        int root = roots[bar % 6];
        add(start, kPpq, root - 12, 2);
        for (int interval : {0, 4, 7}) add(start + kPpq, kPpq / 2, root + interval, 2);
        add(start + 2 * kPpq, kPpq, root - 5, 2);
        for (int interval : {0, 4, 7}) add(start + 3 * kPpq, kPpq / 2, root + interval, 2);
    }
    seed.notes = NoteList(std::move(notes));
    Project arranged = arrange(seed);

    std::vector<Note> grown;
    grown.reserve(count);
    const Tick span = 64 * kBar;
    for (std::size_t round = 0; grown.size() < count; ++round) {
        for (const Note& note : arranged.notes) {
            if (grown.size() == count) break;
            const std::size_t k = grown.size();
            Note copy = note;
            copy.id = static_cast<int>(k) + 1;
            copy.tick += static_cast<Tick>(round) * span;
            copy.fingering = 1 + static_cast<int>(k % 5);
            if (k % 4 == 0) {
                copy.articulations = {Articulation::Staccato, Articulation::Accent};
                copy.alter = 0;
            }
            // Three notes in four stand for a written note they share.
            if (k % 4 == 0)
                copy.origin = std::make_shared<const Origin>(Origin{"g" + std::to_string(k / 4),
                                                                    0,
                                                                    {copy.tick, copy.dur, copy.pitch},
                                                                    std::nullopt,
                                                                    Ornament{OrnamentKind::Trill, false, {}, false, 0},
                                                                    std::nullopt});
            else if (k % 4 != 3)
                copy.origin = grown.back().origin;
            grown.push_back(std::move(copy));
        }
    }
    arranged.notes = NoteList(std::move(grown));
    arranged.issues = std::vector<Issue>{};
    return arranged;
}

struct ChildRun {
    int exitCode = -1;
    long maxRssKb = 0;
    std::string out;
};

// The program on its own, its output kept in `outPath`; the peak of its
// resident memory as the kernel counted it.
ChildRun runAlone(const std::vector<std::string>& args, const std::string& outPath) {
    std::vector<char*> argv{const_cast<char*>(PLIVORA_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ChildRun run;
    int spawned = ::posix_spawn(&pid, PLIVORA_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return run;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKb = usage.ru_maxrss;
    std::ifstream in(outPath);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

// 220,000 notes make about 60 MB of project.json, near the 64 MB a ZIP entry
// may hold: checking them stays within 256 MB (it took twice that while the
// whole text was parsed at once).
TEST_F(CliMemory, CheckingALargeProjectStaysWithinItsBudget) {
    constexpr std::size_t kNotes = 220'000;
    const Bytes file = writeProject(grownProject(kNotes), 0);
    EXPECT_GT(ZipArchive(file).read("project.json").size(), std::size_t{55} << 20);
    const std::string input = write("large.accproj", file);
    ChildRun child = runAlone({"check", input}, path("out.txt"));
    EXPECT_TRUE(child.exitCode == 0 || child.exitCode == kExitHasErrors) << child.exitCode;
    EXPECT_NE(child.out.find("220000"), std::string::npos) << child.out.substr(0, 500);
    EXPECT_LE(child.maxRssKb, 256 * 1024) << "peak resident memory in kB";
    RecordProperty("maxRssKb", static_cast<int>(child.maxRssKb));
}

}  // namespace
}  // namespace plivora::cli
