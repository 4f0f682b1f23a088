#include "io/file_io.h"

#include "base/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "base/error.h"

namespace plivora {

namespace {

std::string systemError(int error) { return std::strerror(error); }

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffixLength = 12;
constexpr std::string_view kTemporaryEnd = ".tmp";

std::string randomSuffix() {
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kAlphabet[pick(device)];
    return suffix;
}

// Our temporaries for a target NAME are named ".NAME.XXXXXXXXXXXX.tmp".
std::string temporaryPath(const std::string& path) {
    return folderOf(path) + "/." + fileNameOf(path) + "." + randomSuffix() + std::string(kTemporaryEnd);
}

bool isTemporaryOf(std::string_view entry, std::string_view name) {
    const std::size_t length = 1 + name.size() + 1 + kSuffixLength + kTemporaryEnd.size();
    if (entry.size() != length || entry[0] != '.' || entry.substr(1, name.size()) != name ||
        entry[1 + name.size()] != '.' || !entry.ends_with(kTemporaryEnd))
        return false;
    std::string_view suffix = entry.substr(2 + name.size(), kSuffixLength);
    return suffix.find_first_not_of(std::string_view(kAlphabet)) == std::string_view::npos;
}

// A save holds a lock on its temporary until the rename; the lock goes with
// the process, so an unlocked temporary of ours belongs to a save that was
// killed. Those of the target are removed before it is saved again.
void removeStaleTemporaries(const std::string& path) {
    const std::string name = fileNameOf(path);
    DIR* folder = ::opendir(folderOf(path).c_str());
    if (!folder) return;
    const int folderFd = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (!isTemporaryOf(entry->d_name, name)) continue;
        Descriptor fd(::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {
        }, named{};
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save in progress
        // Still the file that was checked, not one that took its name since.
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlinkat(folderFd, entry->d_name, 0);
    }
    ::closedir(folder);
}

// A named temporary file, created exclusively and locked; the umask applies
// to its permissions as it would to a file created in place.
int createTemporary(const std::string& path, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = temporaryPath(path);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) ::flock(fd, LOCK_EX);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A file without a name in the folder, where the file system has them: a
// save killed while writing it leaves nothing behind. Locked before it gets
// a name. -1 where there are none.
int createAnonymous(const std::string& path) {
#ifdef O_TMPFILE
    int fd = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    return fd;
#else
    (void)path;
    return -1;
#endif
}

// Gives the anonymous file a temporary name beside the target. Returns 0 or
// the error number.
int nameAnonymous(int fd, const std::string& path, std::string& tempPath) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = temporaryPath(path);
        // Through /proc needs no privilege; the direct form needs
        // CAP_DAC_READ_SEARCH but no /proc.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno == ENOENT || errno == EPERM)
            if (::linkat(fd, "", AT_FDCWD, tempPath.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Returns 0 or the error number.
int writeAll(int fd, ByteView bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The file a chain of symbolic links ends at (which need not exist yet).
std::string followLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(4096, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) throw Error("write-failed", systemError(errno));
        if (static_cast<std::size_t>(n) >= target.size()) throw Error("write-failed", systemError(ENAMETOOLONG));
        target.resize(static_cast<std::size_t>(n));
        path = target.starts_with('/') ? target : folderOf(path) + "/" + target;
    }
    throw Error("write-failed", systemError(ELOOP));
}

}  // namespace

Bytes readWholeFile(const std::string& path) {
    // Without O_NONBLOCK, opening a pipe waits until someone writes to it.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) throw Error("read-failed", systemError(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw Error("read-failed", systemError(errno));
    if (S_ISDIR(info.st_mode)) throw Error("read-failed", systemError(EISDIR));
    if (!S_ISREG(info.st_mode)) throw Error("read-failed", "not a regular file");
    auto tooLarge = [] {
        throw Error("too-large", "the file is larger than " + std::to_string(kMaxReadBytes >> 20) + " MB");
    };
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxReadBytes) tooLarge();
    Bytes out;
    out.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[1 << 16];
    while (true) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("read-failed", systemError(errno));
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > kMaxReadBytes) tooLarge();  // it grew while being read
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

void writeFileAtomically(const std::string& path, ByteView bytes) {
    streamFileAtomically(path, [bytes](int fd) {
        if (int error = writeAll(fd, bytes)) throw Error("write-failed", systemError(error));
    });
}

void streamFileAtomically(const std::string& linkPath, const std::function<void(int fd)>& content) {
    if (linkPath.empty()) throw Error("write-failed", systemError(ENOENT));
    const std::string path = followLinks(linkPath);
    // Renaming over a file needs only the folder's permission; the file's own
    // says whether the user meant it to be replaced. Root passes the system's
    // check, so a file that nobody may write is kept as well.
    if (struct stat target{}; ::stat(path.c_str(), &target) == 0 && !S_ISDIR(target.st_mode)) {
        if (::access(path.c_str(), W_OK) != 0) throw Error("write-failed", systemError(errno));
        if ((target.st_mode & 0222) == 0) throw Error("write-failed", systemError(EACCES));
    }
    removeStaleTemporaries(path);
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) throw Error("write-failed", systemError(EISDIR));

    // The content, flushed to the disk and with the target's permissions. 0
    // or the error number; what `content` throws passes on.
    auto fill = [&](int fd) {
        if (exists) ::fchmod(fd, existing.st_mode & 07777);
        content(fd);
        return ::fsync(fd) != 0 ? errno : 0;
    };
    // The temporary gets its name only when it is complete, just before the
    // rename; without anonymous files it has one all along. Either stays
    // open, and so locked, until the rename is done.
    std::string tempPath;
    Descriptor anonymous(createAnonymous(path));
    std::optional<Descriptor> named;
    if (anonymous.get() >= 0) {
        if (int error = fill(anonymous.get())) throw Error("write-failed", systemError(error));
    }
    if (anonymous.get() < 0 || nameAnonymous(anonymous.get(), path, tempPath) != 0) {
        named.emplace(createTemporary(path, tempPath));
        if (named->get() < 0) throw Error("write-failed", systemError(errno));
        int error = 0;
        try {
            error = fill(named->get());
        } catch (...) {
            ::unlink(tempPath.c_str());
            throw;
        }
        if (error) {
            ::unlink(tempPath.c_str());
            throw Error("write-failed", systemError(error));
        }
    }
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(tempPath.c_str());
        throw Error("write-failed", systemError(error));
    }

    // Make the rename itself durable; a failure here no longer endangers the file.
    Descriptor folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

}  // namespace plivora
