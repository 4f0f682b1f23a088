/*
 * Exercises file reading and writing on a real POSIX file system. writeFileAtomically must either
 * replace the whole target or leave it untouched, follow links, keep permissions and remove
 * temporary files left by saves that died. readWholeFile must refuse anything that is not a
 * regular file or is too large. Each test works in its own directory and checks contents, the list
 * of entries and the exact error text.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/error.h"
#include "io/file_io.h"

namespace plivora {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs running at the same time out of each
        // other's directories. A leftover directory with the same name is removed before use.
        dir_ = fs::temp_directory_path() / ("plivora-fileio-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // One test takes away write permission and could stop before giving it back. Without this
        // step remove_all could not delete the entries.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // Lists hidden names too, so a forgotten temporary file shows up. A directory is read in no
    // fixed order, hence the sort.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

// Returns the code and detail as one string, or an empty string if nothing was thrown. Exceptions
// of other types pass through and fail the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.code() + ": " + e.detail();
    }
    return "";
}

TEST_F(FileIo, WritesAtomicallyAndReadsBack) {
    std::string target = path("song.accproj");
    writeFileAtomically(target, toBytes("first"));
    EXPECT_EQ(readWholeFile(target), toBytes("first"));
    ::chmod(target.c_str(), 0640);
    writeFileAtomically(target, toBytes("second, longer"));
    EXPECT_EQ(readWholeFile(target), toBytes("second, longer"));
    struct stat info {};
    ::stat(target.c_str(), &info);
    // The mask drops the file type bits. A replacement file would have its own mode, so the old
    // 0640 has to be carried over on purpose.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "an existing file keeps its permissions";
    writeFileAtomically(target, {});
    EXPECT_TRUE(readWholeFile(target).empty());
    EXPECT_EQ(entries(), std::vector<std::string>{"song.accproj"}) << "no temporary file left";

    Bytes big(3u << 20);
    // 3 MiB of data. Because 7 is odd, i * 7 runs through all 256 byte values, zero included, so
    // text handling or an early stop would show.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    writeFileAtomically(target, big);
    EXPECT_EQ(readWholeFile(target), big);
}

TEST_F(FileIo, AFailedWriteLeavesTheTargetAsItWas) {
    std::string target = path("keep.accproj");
    writeFileAtomically(target, toBytes("precious"));
    fs::create_directory(path("folder"));

    EXPECT_EQ(errorOf([&] { writeFileAtomically(path("folder"), toBytes("x")); }), "write-failed: Is a directory");
    // A missing parent directory is an error; it is not created.
    EXPECT_EQ(errorOf([&] { writeFileAtomically(path("missing/x.accproj"), toBytes("x")); }),
              "write-failed: No such file or directory");
    if (::geteuid() != 0) {  // root may write anywhere
        // Write permission is taken from the directory, not from the file. That blocks creating a
        // new entry beside the target, which the atomic write needs.
        fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_EQ(errorOf([&] { writeFileAtomically(target, toBytes("lost")); }), "write-failed: Permission denied");
        fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
    }
    {
        // The write itself fails part way, as on a full disk.
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        small.rlim_cur = 4096;
        // By default SIGXFSZ ends the process. When it is ignored, the write call fails with an
        // error instead, and that error can be checked.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The error is stored and compared only after the limit and the signal handler are
        // restored, so the test framework's own output never runs under the small limit.
        std::string error = errorOf([&] { writeFileAtomically(target, Bytes(100000, 'x')); });
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(error, "write-failed: File too large");
    }
    EXPECT_EQ(readWholeFile(target), toBytes("precious"));
    // None of the failed writes may leave a temporary file, not even the one that stopped part
    // way.
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "keep.accproj"}));
}

TEST_F(FileIo, ALinkLeadsTheWriteAndAReadOnlyFileIsKept) {
    std::ofstream(path("real.pdf")) << "old";
    fs::create_symlink("real.pdf", path("link.pdf"));
    // An absolute link to a relative one, so both kinds are followed in a single write. A relative
    // link is resolved from the directory it is in, not from the current directory.
    fs::create_symlink(path("link.pdf"), path("chain.pdf"));
    fs::create_symlink("later.pdf", path("dangling.pdf"));
    writeFileAtomically(path("chain.pdf"), toBytes("new"));
    writeFileAtomically(path("dangling.pdf"), toBytes("made"));
    EXPECT_EQ(readWholeFile(path("real.pdf")), toBytes("new"));
    EXPECT_EQ(readWholeFile(path("later.pdf")), toBytes("made"));
    // Renaming a new file onto the link itself would replace the link, so the write has to find
    // the final target first. For the dangling link that means creating later.pdf.
    for (const char* link : {"link.pdf", "chain.pdf", "dangling.pdf"}) EXPECT_TRUE(fs::is_symlink(path(link))) << link;

    std::ofstream(path("locked.pdf")) << "precious";
    ::chmod(path("locked.pdf").c_str(), 0444);
    // The directory is writable, so a rename alone would succeed and replace the file. The write
    // has to check the target's own permission to refuse.
    EXPECT_EQ(errorOf([&] { writeFileAtomically(path("locked.pdf"), toBytes("lost")); }),
              "write-failed: Permission denied");
    EXPECT_EQ(readWholeFile(path("locked.pdf")), toBytes("precious"));
    // A link to itself can never be resolved, so following links must end with an error instead of
    // running on.
    fs::create_symlink("loop.pdf", path("loop.pdf"));
    EXPECT_EQ(errorOf([&] { writeFileAtomically(path("loop.pdf"), toBytes("x")); }),
              "write-failed: Too many levels of symbolic links");
    EXPECT_EQ(entries(), (std::vector<std::string>{"chain.pdf", "dangling.pdf", "later.pdf", "link.pdf", "locked.pdf",
                                                   "loop.pdf", "real.pdf"}));
}

TEST_F(FileIo, TemporariesOfAKilledSaveGoBeforeTheNextSave) {
    std::string target = path("song.accproj");
    writeFileAtomically(target, toBytes("old"));
    auto make = [&](const char* name) { std::ofstream(path(name)) << "part"; };
    // The expected form is a dot, the target's name, a dot, twelve letters or digits, and .tmp.
    // The names kept below each miss one part of it, or belong to something that isn't a plain
    // file.
    make(".song.accproj.AbCdEf012345.tmp");  // a killed save's
    make(".song.accproj.zzzzzzzzzzzz.tmp");  // a killed save's
    // A save still running holds a lock on its own.
    make(".song.accproj.RUNNING00000.tmp");
    int running = ::open(path(".song.accproj.RUNNING00000.tmp").c_str(), O_RDONLY);
    // A flock lock belongs to the open file description, so it also holds against another open in
    // the same process. The descriptor must stay open until the write has finished, as closing it
    // releases the lock.
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    // Not ours, or not a file.
    make(".song.accproj.short.tmp");
    make(".song.accproj.AbCdEf01234-.tmp");
    make(".other.accproj.AbCdEf012345.tmp");
    make("song.accproj.AbCdEf012345.tmp");
    // These two names fit the pattern in full, so only the type of the entry protects them from
    // removal.
    fs::create_directory(path(".song.accproj.AFolder00000.tmp"));
    fs::create_symlink("song.accproj", path(".song.accproj.ALink0000000.tmp"));

    writeFileAtomically(target, toBytes("new"));
    EXPECT_EQ(readWholeFile(target), toBytes("new"));
    // Just the two unlocked files with fitting names are gone; the rest must still be there.
    EXPECT_EQ(entries(), (std::vector<std::string>{".other.accproj.AbCdEf012345.tmp", ".song.accproj.AFolder00000.tmp",
                                                   ".song.accproj.ALink0000000.tmp", ".song.accproj.AbCdEf01234-.tmp",
                                                   ".song.accproj.RUNNING00000.tmp", ".song.accproj.short.tmp",
                                                   "song.accproj", "song.accproj.AbCdEf012345.tmp"}));
    ::close(running);
}

TEST_F(FileIo, ReadFailuresCarryTheSystemsText) {
    EXPECT_EQ(errorOf([&] { readWholeFile(path("nothing.mid")); }), "read-failed: No such file or directory");
    // Opening a directory for reading can succeed on POSIX, so this failure may come later than
    // the open, yet it must carry the system's text all the same.
    EXPECT_EQ(errorOf([&] { readWholeFile(dir_.string()); }), "read-failed: Is a directory");
    std::ofstream(path("empty.mid")).close();
    EXPECT_TRUE(readWholeFile(path("empty.mid")).empty());
    // Neither waits for a writer nor reads without end.
    ASSERT_EQ(::mkfifo(path("pipe.mid").c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until a writer appears, so a wrong order of
    // checks would hang the test here rather than fail it.
    EXPECT_EQ(errorOf([&] { readWholeFile(path("pipe.mid")); }), "read-failed: not a regular file");
    EXPECT_EQ(errorOf([&] { readWholeFile("/dev/zero"); }), "read-failed: not a regular file");
    // One byte over the limit is enough to be refused, so the check has to use the exact size and
    // not a rounded one.
    fs::resize_file(path("empty.mid"), kMaxReadBytes + 1);  // sparse: nothing is written
    EXPECT_EQ(errorOf([&] { readWholeFile(path("empty.mid")); }), "too-large: the file is larger than 256 MB");
}

}  // namespace
}  // namespace plivora
