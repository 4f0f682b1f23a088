#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The program on its own, its output kept in `outPath`, with the peak of its
// resident memory as the kernel counted it. A spawned child shares this
// process's memory until it runs the program, and the kernel carries the
// high-water mark of that memory into the child's count. So the child is
// started before the test grows (a shell waiting on a pipe), and runs the
// program when `run` lets it go.
class WaitingChild {
public:
    WaitingChild(const std::vector<std::string>& args, const std::string& outPath) : outPath_(outPath) {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        std::vector<std::string> words = {"/bin/sh", "-c", "read go && exec \"$0\" \"$@\"", PLIVORA_BINARY};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        spawned_ = ::posix_spawn(&pid_, "/bin/sh", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_TRUE(spawned_);
        ::close(fds[0]);
        go_ = fds[1];
    }
    ~WaitingChild() {
        if (go_ >= 0) run();
    }
    ChildRun run() {
        ChildRun result;
        if (go_ < 0) return result;
        EXPECT_EQ(::write(go_, "\n", 1), 1);
        ::close(go_);
        go_ = -1;
        if (!spawned_) return result;
        int status = 0;
        struct rusage usage {};
        ::wait4(pid_, &status, 0, &usage);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.maxRssKb = usage.ru_maxrss;
        std::ifstream in(outPath_);
        std::stringstream text;
        text << in.rdbuf();
        result.out = text.str();
        return result;
    }

private:
    std::string outPath_;
    pid_t pid_ = 0;
    bool spawned_ = false;
    int go_ = -1;
};

// 220,000 notes make about 60 MB of project.json, near the 64 MB a ZIP entry
// may hold: checking them stays within 256 MB (it took twice that while the
// whole text was parsed at once).
TEST_F(CliMemory, CheckingALargeProjectStaysWithinItsBudget) {
    constexpr std::size_t kNotes = 220'000;
    WaitingChild checking({"check", path("large.accproj")}, path("out.txt"));
    const Bytes file = writeProject(grownProject(kNotes), 0);
    EXPECT_GT(ZipArchive(file).read("project.json").size(), std::size_t{55} << 20);
    write("large.accproj", file);
    ChildRun child = checking.run();
    EXPECT_TRUE(child.exitCode == 0 || child.exitCode == kExitHasErrors) << child.exitCode;
    EXPECT_NE(child.out.find("220000"), std::string::npos) << child.out.substr(0, 500);
    EXPECT_LE(child.maxRssKb, 256 * 1024) << "peak resident memory in kB";
    RecordProperty("maxRssKb", static_cast<int>(child.maxRssKb));
}

}  // namespace
}  // namespace plivora::cli
