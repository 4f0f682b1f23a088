/*
 * Reads entries out of a ZIP archive in memory and builds new archives in memory, both through
 * libzip. Opening runs checkZipLayout first, then lets libzip do its own checks, then caches the
 * entry names; read() looks a name up in that cache and uses its position as libzip's index. The
 * amount read so far is shared by all reads of one archive and counts against a total cap. Writing
 * is separate and keeps no state between calls.
 */
#include "io/zip_archive.h"

#include <zip.h>

#include <algorithm>

#include "base/error.h"
#include "io/zip_layout.h"

namespace plivora {

namespace {

[[noreturn]] void fail(const std::string& detail) { throw Error("bad-zip", detail); }

std::string describe(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    return text.empty() ? "unknown error" : text;
}

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

// Owns the libzip handle. The position of a name in names is the entry's libzip index, so the list
// must not be reordered or filtered.
struct ZipArchive::Impl {
    zip_t* archive = nullptr;
    std::vector<std::string> names;
    std::uint64_t totalRead = 0;

    ~Impl() {
        // Discarding closes the archive without trying to write anything back.
        if (archive) zip_discard(archive);
    }

    // Gives the first match, or -1 when the name is absent.
    zip_int64_t indexOf(std::string_view name) const {
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<zip_int64_t>(it - names.begin());
    }
};

// impl_ exists before the body runs, so a throw from any later step still closes an opened archive
// through ~Impl, although ~ZipArchive does not run then.
ZipArchive::ZipArchive(ByteView bytes) : impl_(std::make_unique<Impl>()) {
    checkZipLayout(bytes, kMaxZipEntries);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        // The message belongs to the error object, so it is copied before that is released.
        std::string text = describe(&error);
        zip_error_fini(&error);
        fail(text);
    }
    // The consistency checks compare every local header with its directory
    // entry and reject duplicate names.
    impl_->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!impl_->archive) {
        // libzip takes over the source only when opening succeeds; after a failure it is still
        // ours to free.
        zip_source_free(source);
        zip_error_fini(&error);
        fail("not a zip archive");
    }
    zip_error_fini(&error);

    zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > kMaxZipEntries) fail("archive has too many entries");
    impl_->names.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(impl_->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // An entry without a readable name still takes a place, or the later indices would shift.
        impl_->names.emplace_back(name ? name : "");
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ZipArchive::~ZipArchive() = default;

const std::vector<std::string>& ZipArchive::names() const { return impl_->names; }

bool ZipArchive::contains(std::string_view name) const { return impl_->indexOf(name) >= 0; }

Bytes ZipArchive::read(std::string_view name, std::size_t spare) {
    zip_int64_t index = impl_->indexOf(name);
    if (index < 0) fail("entry \"" + std::string(name) + "\" is missing");
    auto at = static_cast<zip_uint64_t>(index);

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(impl_->archive, at, 0, &stat) != 0) fail("entry cannot be read");
    // libzip marks which fields it filled in; the checks below mean nothing for a field that is
    // not marked.
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((stat.valid & needed) != needed) fail("entry cannot be read");
    if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
        fail("compression method is not supported");
    if (stat.encryption_method != ZIP_EM_NONE) fail("encrypted entries are not supported");
    if (stat.size > kMaxZipEntrySize) fail("entry is too large");
    // totalRead never passes the cap, so the subtraction cannot wrap. After two entries of 64 MiB
    // nothing is left, and a third is refused unless it is empty. Reading the same entry twice
    // counts twice.
    if (stat.size > kMaxZipTotalSize - impl_->totalRead) fail("archive is too large");

    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(impl_->archive, at, 0));
    if (!file) fail("entry cannot be read");
    const auto size = static_cast<std::size_t>(stat.size);
    Bytes out(size + spare);
    std::size_t got = 0;
    // Read exactly the declared size, then ask for one byte more: a stream
    // that goes on is lying about its size, and reaching its end is what
    // makes libzip check the CRC.
    while (true) {
        std::uint8_t probe = 0;
        // Once all declared bytes are in, reads go to the probe, so the spare bytes stay
        // untouched. For a size of 5 that is up to 5 bytes into out, then one into the probe; an
        // empty entry starts with the probe.
        std::uint8_t* target = got < size ? out.data() + got : &probe;
        zip_uint64_t want = got < size ? size - got : 1;
        zip_int64_t n = zip_fread(file.get(), target, want);
        if (n < 0) fail("entry is damaged");
        if (n == 0) break;
        if (got == size) fail("entry is longer than its header says");
        got += static_cast<std::size_t>(n);
    }
    if (got != size) fail("entry is shorter than its header says");
    impl_->totalRead += got;
    return out;
}

Bytes writeZip(std::span<const ZipEntryData> entries, std::time_t modified) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        zip_error_fini(&error);
        throw Error("write-failed", "cannot create the archive");
    }
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        // No archive took over the target, so it is freed here.
        zip_source_free(target);
        throw Error("write-failed", "cannot create the archive");
    }
    // The target must survive zip_close, which writes into it.
    zip_source_keep(target);
    // Gives up both references, the archive's and the one kept above, and throws, so the code
    // after a call to it is not reached.
    auto abandon = [&](const std::string& detail) {
        zip_discard(archive);
        zip_source_free(target);
        throw Error("write-failed", detail);
    };

    for (const ZipEntryData& entry : entries) {
        // The data is not copied, and libzip reads it during zip_close, so every entry's bytes
        // must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        if (!source) abandon("cannot add \"" + entry.name + "\"");
        zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source belongs to the archive once it has been added; before that it must be freed
            // by hand.
            zip_source_free(source);
            abandon("cannot add \"" + entry.name + "\"");
        }
        auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 6) != 0 ||
            zip_file_set_mtime(archive, at, modified, 0) != 0)
            abandon("cannot add \"" + entry.name + "\"");
    }
    // Compression and writing happen here. A failed close leaves the archive open, which is why
    // abandon can still discard it.
    if (zip_close(archive) != 0) abandon("cannot write the archive");

    Bytes out;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(target) != 0) {
        zip_source_free(target);
        throw Error("write-failed", "cannot write the archive");
    }
    out.resize(static_cast<std::size_t>(stat.size));
    zip_int64_t n = zip_source_read(target, out.data(), out.size());
    zip_source_close(target);
    zip_source_free(target);
    // Checked after the target is released, so this throw leaks nothing.
    if (n < 0 || static_cast<std::size_t>(n) != out.size()) throw Error("write-failed", "cannot write the archive");
    return out;
}

}  // namespace plivora
