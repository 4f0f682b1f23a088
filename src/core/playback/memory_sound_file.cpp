/*
 * Lets libsndfile read from or write to memory through five callbacks that share one position,
 * each finding its object through the user pointer given to sf_open_virtual.
 */
#include "playback/memory_sound_file.h"

#include <algorithm>
#include <cstring>

namespace plivora {

namespace {

MemorySoundFile& fileOf(void* user) { return *static_cast<MemorySoundFile*>(user); }

}  // namespace

sf_count_t MemorySoundFile::length(void* user) { return static_cast<sf_count_t>(fileOf(user).bytes().size()); }

// A writer may seek past the end, which its next write fills; a reader may not.
sf_count_t MemorySoundFile::seek(sf_count_t offset, int whence, void* user) {
    MemorySoundFile& f = fileOf(user);
    sf_count_t base = whence == SEEK_CUR ? f.position_ : whence == SEEK_END ? length(user) : 0;
    sf_count_t target = base + offset;
    // A reader of 10 bytes may stand at 10 but not at 11; a refused seek leaves the position as it
    // was.
    if (target < 0 || (!f.writable_ && target > length(user))) return -1;
    f.position_ = target;
    return target;
}

sf_count_t MemorySoundFile::read(void* out, sf_count_t count, void* user) {
    MemorySoundFile& f = fileOf(user);
    // A writer standing past the end has a negative remainder, which becomes a read of nothing.
    sf_count_t n = std::max<sf_count_t>(0, std::min(count, length(user) - f.position_));
    if (n > 0) std::memcpy(out, f.bytes().data() + f.position_, static_cast<std::size_t>(n));
    f.position_ += n;
    return n;
}

sf_count_t MemorySoundFile::write(const void* data, sf_count_t count, void* user) {
    MemorySoundFile& f = fileOf(user);
    if (!f.writable_) return 0;
    auto end = static_cast<std::size_t>(f.position_ + count);
    // Grows but never shrinks, so a write after seeking back overwrites in place and keeps the
    // bytes behind it.
    if (end > f.written_.size()) f.written_.resize(end);
    std::memcpy(f.written_.data() + f.position_, data, static_cast<std::size_t>(count));
    f.position_ += count;
    return count;
}

sf_count_t MemorySoundFile::tell(void* user) { return fileOf(user).position_; }

}  // namespace plivora
