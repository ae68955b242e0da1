#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace glyphmint {

namespace {

std::string SystemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::atomic<uint64_t> folderListings{0};
std::atomic<uint64_t> fileReads{0};

} // namespace

FileActivity FileActivityCounts() {
    return FileActivity{folderListings.load(std::memory_order_relaxed), fileReads.load(std::memory_order_relaxed)};
}

bool DirectoryListing::Open(const std::string& path) {
    Close();
    folderListings.fetch_add(1, std::memory_order_relaxed);
    dir_ = opendir(path.c_str());
    return dir_ != nullptr;
}

std::string DirectoryListing::Next() {
    if (!dir_) return {};
    // A read error ends the listing just as its end does.
    const dirent* entry = readdir(dir_);
    return entry ? std::string(entry->d_name) : std::string();
}

void DirectoryListing::Close() {
    if (dir_) closedir(dir_);
    dir_ = nullptr;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::string WithSlash(std::string dir) {
    if (dir.empty()) return "./";
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Result<std::vector<uint8_t>> ReadRegularFileBytes(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return Fail(SystemError("cannot open", path));
    if (!S_ISREG(info.st_mode)) return Fail("cannot read " + path + ": not a regular file");
    return ReadFileBytes(path);
}

Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
    fileReads.fetch_add(1, std::memory_order_relaxed);
    std::vector<uint8_t> out;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Fail(SystemError("cannot open", path));
    // The size is only a hint: the file may change while it is read, and
    // what is not a regular file has none.
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        out.resize(static_cast<size_t>(info.st_size));
        out.resize(std::fread(out.data(), 1, out.size(), file));
    }
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) out.insert(out.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    const int savedErrno = errno;
    std::fclose(file);
    if (failed) {
        errno = savedErrno;
        return Fail(SystemError("cannot read", path));
    }
    return out;
}

namespace {

// Writes the bytes to a fresh file beside `path` and names it in
// `temporary`. The name holds the process id and a number of this process,
// and O_EXCL makes sure no other writer's temporary file is reused. Nothing
// is left behind on failure.
bool WriteTemporaryBeside(const std::string& path, const void* data, size_t size, std::string& temporary,
                          std::string& error) {
    static std::atomic<uint32_t> serial{0};
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + ".tmp-" + std::to_string(static_cast<long>(getpid())) + "-" +
                    std::to_string(serial.fetch_add(1));
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = SystemError("cannot create", path);
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    bool written = true;
    int savedErrno = 0;
    while (done < size) {
        const ssize_t got = write(fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            written = false;
            savedErrno = got < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(got);
    }
    if (close(fd) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        errno = savedErrno;
        error = SystemError("cannot write", path);
        return false;
    }
    return true;
}

} // namespace

Status WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    std::string temporary;
    std::string error;
    if (!WriteTemporaryBeside(path, data, size, temporary, error)) return Fail(error);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int savedErrno = errno;
        unlink(temporary.c_str());
        errno = savedErrno;
        return Fail(SystemError("cannot write", path));
    }
    return {};
}

Result<WriteOutcome> WriteNewFile(const std::string& path, const void* data, size_t size) {
    std::string temporary;
    std::string error;
    if (!WriteTemporaryBeside(path, data, size, temporary, error)) return Fail(error);
    int result = link(temporary.c_str(), path.c_str());
    if (result != 0 && errno != EEXIST) {
        // File systems without hard links (some FUSE and network mounts)
        // still offer the no-replace rename.
        result = renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    }
    const int savedErrno = errno;
    unlink(temporary.c_str()); // after a link, the final name keeps the file
    if (result == 0) return WriteOutcome::Written;
    errno = savedErrno;
    if (savedErrno == EEXIST) return WriteOutcome::Taken;
    return Fail(SystemError("cannot write", path));
}

} // namespace glyphmint
