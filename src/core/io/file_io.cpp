#include "io/file_io.h"

#include "base/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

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
    // Closes now, reporting the error that a late write may only show here.
    int close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string randomSuffix() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string suffix;
    for (int i = 0; i < 12; ++i) suffix += kAlphabet[pick(device)];
    return suffix;
}

// Creates the temporary file; the umask applies to its permissions as it
// would to a file created in place.
int createTemporary(const std::string& path, std::string& tempPath) {
    std::string prefix = folderOf(path) + "/." + fileNameOf(path) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = prefix + randomSuffix() + ".tmp";
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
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

void writeFileAtomically(const std::string& linkPath, ByteView bytes) {
    if (linkPath.empty()) throw Error("write-failed", systemError(ENOENT));
    const std::string path = followLinks(linkPath);
    // Renaming over a file needs only the folder's permission; the file's own
    // says whether the user meant it to be replaced. Root passes the system's
    // check, so a file that nobody may write is kept as well.
    if (struct stat target{}; ::stat(path.c_str(), &target) == 0 && !S_ISDIR(target.st_mode)) {
        if (::access(path.c_str(), W_OK) != 0) throw Error("write-failed", systemError(errno));
        if ((target.st_mode & 0222) == 0) throw Error("write-failed", systemError(EACCES));
    }
    std::string tempPath;
    Descriptor fd(createTemporary(path, tempPath));
    if (fd.get() < 0) throw Error("write-failed", systemError(errno));

    auto abandon = [&](int error) {
        ::unlink(tempPath.c_str());
        throw Error("write-failed", systemError(error));
    };
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) abandon(EISDIR);
        ::fchmod(fd.get(), existing.st_mode & 07777);
    }
    if (int error = writeAll(fd.get(), bytes)) abandon(error);
    if (::fsync(fd.get()) != 0) abandon(errno);
    if (fd.close() != 0) abandon(errno);
    if (::rename(tempPath.c_str(), path.c_str()) != 0) abandon(errno);

    // Make the rename itself durable; a failure here no longer endangers the file.
    Descriptor folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

}  // namespace plivora
