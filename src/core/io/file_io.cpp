#include "io/file_io.h"

#include "base/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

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

}  // namespace

Bytes readWholeFile(const std::string& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw Error("read-failed", systemError(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw Error("read-failed", systemError(errno));
    if (S_ISDIR(info.st_mode)) throw Error("read-failed", systemError(EISDIR));
    Bytes out;
    if (S_ISREG(info.st_mode) && info.st_size > 0) out.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[1 << 16];
    while (true) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("read-failed", systemError(errno));
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

void writeFileAtomically(const std::string& path, ByteView bytes) {
    if (path.empty()) throw Error("write-failed", systemError(ENOENT));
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
