#pragma once

#include <sndfile.h>

#include "io/bytes.h"

namespace plivora {

// A sound file in memory, through libsndfile's virtual I/O: bytes to read, or
// a buffer that writes grow.
class MemorySoundFile {
public:
    // Reads `bytes`, which must outlive the file; writes fail.
    explicit MemorySoundFile(ByteView bytes) : bytes_(bytes) {}
    // Starts empty.
    MemorySoundFile() : writable_(true) {}
    MemorySoundFile(const MemorySoundFile&) = delete;
    MemorySoundFile& operator=(const MemorySoundFile&) = delete;

    // Null when libsndfile refuses; sf_strerror(nullptr) says why. The file
    // must outlive the handle.
    SNDFILE* open(int mode, SF_INFO& info) { return sf_open_virtual(&io_, mode, &info, this); }
    // What was written.
    Bytes take() { return std::move(written_); }

private:
    static sf_count_t length(void* user);
    static sf_count_t seek(sf_count_t offset, int whence, void* user);
    static sf_count_t read(void* out, sf_count_t count, void* user);
    static sf_count_t write(const void* data, sf_count_t count, void* user);
    static sf_count_t tell(void* user);

    ByteView bytes() const { return writable_ ? ByteView(written_) : bytes_; }

    ByteView bytes_;
    Bytes written_;
    bool writable_ = false;
    sf_count_t position_ = 0;
    SF_VIRTUAL_IO io_{length, seek, read, write, tell};
};

}  // namespace plivora
