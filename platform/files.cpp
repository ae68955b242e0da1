#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace glyphmint {

namespace {

std::string SystemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

} // namespace

bool DirectoryListing::Open(const std::string& path) {
    Close();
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

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::string error;
    return ReadFileBytes(path, out, error);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = SystemError("cannot open", path);
        return false;
    }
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
        out.clear();
        errno = savedErrno;
        error = SystemError("cannot read", path);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string& error) {
    const std::string temporary = path + ".tmp-" + std::to_string(static_cast<long>(getpid()));
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = SystemError("cannot create", path);
        return false;
    }
    bool written = std::fwrite(data, 1, size, file) == size;
    int savedErrno = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        savedErrno = errno;
    }
    if (!written) {
        std::remove(temporary.c_str());
        errno = savedErrno;
        error = SystemError("cannot write", path);
        return false;
    }
    return true;
}

} // namespace glyphmint
