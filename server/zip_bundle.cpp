#include "server/zip_bundle.h"

#include <zip.h>

#include <ctime>
#include <memory>

namespace glyphmint::serve {

namespace {

// 2000-01-01 00:00:00 UTC: a date a zip's DOS timestamps can hold.
constexpr time_t FixedEntryTime = 946684800;

std::string ErrorText(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown libzip error";
}

} // namespace

Result<std::vector<uint8_t>> MakeZip(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    // The archive is written into a buffer source, which outlives the
    // archive (zip_source_keep) so that its bytes can be read back.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr) {
        const std::string message = ErrorText(&error);
        zip_error_fini(&error);
        return Fail("zip: " + message);
    }
    zip_source_keep(buffer);
    const auto freeBuffer = std::unique_ptr<zip_source_t, void (*)(zip_source_t*)>(buffer, zip_source_free);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        const std::string message = ErrorText(&error);
        zip_error_fini(&error);
        return Fail("zip: " + message);
    }
    zip_error_fini(&error);
    for (const ZipEntry& entry : entries) {
        // The entry's bytes are read when the archive is closed, below,
        // while `entries` still holds them.
        zip_source_t* data = zip_source_buffer(archive, entry.Bytes.data(), entry.Bytes.size(), 0);
        const zip_int64_t index =
            data == nullptr ? -1 : zip_file_add(archive, entry.Name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            if (data != nullptr) zip_source_free(data);
            const std::string message = zip_strerror(archive);
            zip_discard(archive);
            return Fail("zip: " + entry.Name + ": " + message);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, at, ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_mtime(archive, at, FixedEntryTime, 0) != 0) {
            const std::string message = zip_strerror(archive);
            zip_discard(archive);
            return Fail("zip: " + entry.Name + ": " + message);
        }
    }
    if (zip_close(archive) != 0) {
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        return Fail("zip: " + message);
    }
    if (zip_source_open(buffer) != 0) return Fail("zip: cannot read the archive back");
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    while (true) {
        const zip_int64_t got = zip_source_read(buffer, chunk, sizeof chunk);
        if (got < 0) {
            zip_source_close(buffer);
            return Fail("zip: cannot read the archive back");
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    zip_source_close(buffer);
    return bytes;
}

} // namespace glyphmint::serve
